/*
 * Builds a page for each record kind in Baseinfo1Kinds and adds a leader-comment box to the
 * weekly-report view page. The selected row fills the box through loadComment. Typed text goes
 * back through the textChanged handler when the dataset is already being edited, or through
 * PostLeaderComment when the box loses focus while browsing.
 */
#include "common/houses/ubaseinfo1_ui.h"

#include <QEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "common/engine/dm_api.h"
#include "common/houses/baseinfo_page_ui.h"
#include "common/houses/ubaseinfo1.h"
#include "common/shell/ctr_form.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

TfrmBaseinfo1::TfrmBaseinfo1(DataModule& dm, QWidget* parent) : BaseinfoEditor(dm, parent) {
  setObjectName(QStringLiteral("frmBaseinfo1"));
  for (const RecordKind& kind : Baseinfo1Kinds()) {
    db::Query* ds = kind.dataset ? dm.dataset(QLatin1String(kind.dataset)) : nullptr;
    // A kind with no dataset name, or one the data module does not return, gets a query of the
    // window's own.
    if (!ds) ds = &ownQuery(QString::fromUtf8(kind.query));
    BaseinfoPage* page = addPage(kind, *ds);
    if (kind.code != Baseinfo1Code::WeeklyReportView) continue;
    // The comment box is not tagged: it stays open while browsing.
    auto* box = new QGroupBox(QStringLiteral("领导审批"), page);
    box->setObjectName(QStringLiteral("boxComment"));
    auto* layout = new QVBoxLayout(box);
    comment_ = new QPlainTextEdit(box);
    comment_->setObjectName(QStringLiteral("edt193_memo5"));
    comment_->setFixedHeight(64);
    comment_->installEventFilter(this);
    layout->addWidget(comment_);
    page->sideArea()->addWidget(box);
    connect(page->list()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { loadComment(); });
    connect(comment_, &QPlainTextEdit::textChanged, this, [this, ds] {
      // While browsing, typed text stays in the box alone until focus leaves it.
      if (ds->state() != db::Query::State::Browse) ds->setValue(kLeaderCommentColumn, comment_->toPlainText());
    });
  }
}

TfrmBaseinfo1::~TfrmBaseinfo1() {
  // Qt deletes the box only later, in the base destructors, so its last focus events must no
  // longer pass through this window.
  if (comment_) comment_->removeEventFilter(this);
}

void TfrmBaseinfo1::FormShow() {
  if (!selectPage()) return;
  Refresh();
  loadComment();
}

void TfrmBaseinfo1::loadComment() {
  BaseinfoPage* page = Page(Baseinfo1Code::WeeklyReportView);
  if (!comment_ || !page) return;
  const db::Query& ds = page->dataset();
  // Filling the box emits textChanged, which would write the loaded text back into a row under
  // edit.
  const QSignalBlocker quiet(comment_);
  comment_->setPlainText(ds.isOpen() && !ds.isEmpty() ? ds.asString(kLeaderCommentColumn) : QString());
}

bool TfrmBaseinfo1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == comment_ && event->type() == QEvent::FocusOut) PostLeaderComment();
  return BaseinfoEditor::eventFilter(watched, event);
}

void TfrmBaseinfo1::PostLeaderComment() {
  BaseinfoPage* page = Page(Baseinfo1Code::WeeklyReportView);
  if (!page || !comment_) return;
  db::Query& ds = page->dataset();
  if (!ds.isOpen() || ds.isEmpty() || ds.state() != db::Query::State::Browse) return;
  // Unchanged text ends here, so merely tabbing through the box writes nothing and shows no
  // message.
  if (ds.asString(kLeaderCommentColumn) == comment_->toPlainText()) return;
  if (!dm_.appState().RightDataOperation) {
    ui::info(kNoDataRightMessage);
    // Puts the stored comment back, dropping the refused text.
    loadComment();
    return;
  }
  ds.edit();
  ds.setValue(kLeaderCommentColumn, comment_->toPlainText());
  if (PostRecord(dm_, ds, 0, QString(), QString())) page->refreshList();
  loadComment();
}

void RegisterBaseinfo1Form(Tclass_ctr_form& dispatcher, DataModule& dm) {
  for (const RecordKind& kind : Baseinfo1Kinds())
    dispatcher.RegisterForm(kind.code, [&dm]() -> QDialog* { return new TfrmBaseinfo1(dm); });
}
