/*
 * Lets an operator tick which columns of one grid view are shown, editing the stored rows through
 * a query bound to a small two-column table. The first show event runs FormShow, so the form name
 * and the target view have to be set between construction and showing. Captions are read from the
 * live header of that view and handed to the row helpers together with the form, view and operator
 * names.
 */
#include "common/houses/ufields_ui.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "common/engine/dm_api.h"
#include "common/houses/grid_fields.h"
#include "platform/ui/dialogs.h"

TfrmFieldsBase::TfrmFieldsBase(DataModule& dm, QWidget* parent)
    : QDialog(parent),
      dm_(dm),
      cdsCxgrid_(dm.connection()),
      model_(&cdsCxgrid_, {{QStringLiteral("fields_name"), QStringLiteral("字段名称")},
                           {QStringLiteral("istrue"), QStringLiteral("显示"), true}}) {
  setObjectName(QStringLiteral("frmFields"));
  setWindowTitle(QStringLiteral("字段显示自定义"));
  auto* layout = new QVBoxLayout(this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("cxGrid1"));
  grid_->setModel(&model_);
  grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  layout->addWidget(grid_, 1);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("lblCount"));
  layout->addWidget(count_);
  auto* buttons = new QHBoxLayout;
  auto* rebuild = new QPushButton(QStringLiteral("重新获取字段"), this);
  rebuild->setObjectName(QStringLiteral("BitBtn1"));
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("BitBtn19"));
  buttons->addWidget(rebuild);
  buttons->addStretch();
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  connect(rebuild, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(ok, &QPushButton::clicked, this, [this] { BitBtn19Click(); });
  resize(360, 460);
}

// Maps visual positions to logical sections, trims the captions and leaves out blank ones.
// FormShow passes true to get the columns now on screen, BitBtn1Click passes false to get the
// hidden ones too. Without a target header or a model behind it the list is empty.
QStringList TfrmFieldsBase::captions(bool visibleOnly) const {
  QStringList out;
  const QHeaderView* header = targetHeader();
  if (!header || !header->model()) return out;
  // Column order as the operator sees it.
  for (int visual = 0; visual < header->count(); ++visual) {
    const int section = header->logicalIndex(visual);
    if (visibleOnly && header->isSectionHidden(section)) continue;
    const QString caption = header->model()->headerData(section, Qt::Horizontal).toString().trimmed();
    if (!caption.isEmpty()) out << caption;
  }
  return out;
}

void TfrmFieldsBase::listed() {
  model_.refresh();
  count_->setText(QStringLiteral("共 %1 个字段").arg(cdsCxgrid_.recordCount()));
}

void TfrmFieldsBase::FormShow() {
  gridfields::OpenChooserRows(cdsCxgrid_, FormName, targetViewName(), dm_.appState().OperatorName, captions(true));
  listed();
}

void TfrmFieldsBase::BitBtn1Click() {
  try {
    gridfields::RebuildChooserRows(cdsCxgrid_, FormName, targetViewName(), dm_.appState().OperatorName,
                                   captions(false));
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  // Runs after a failed rebuild as well, so the table and the count match whatever rows the query
  // holds then.
  listed();
}

// A tick still in edit is posted first. If the post fails, the message is shown and the dialog
// stays open instead of closing over an unsaved choice.
void TfrmFieldsBase::BitBtn19Click() {
  if (cdsCxgrid_.state() == db::Query::State::Edit || cdsCxgrid_.state() == db::Query::State::Insert) {
    try {
      cdsCxgrid_.post();
    } catch (const db::Error& e) {
      ui::info(e.message());
      return;
    }
  }
  accept();
}

void TfrmFieldsBase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown again after hiding; the flag keeps a later show from opening the rows a
  // second time.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

QHeaderView* TfrmFields::targetHeader() const { return TargetView ? TargetView->horizontalHeader() : nullptr; }

QString TfrmFields::targetViewName() const { return TargetView ? TargetView->objectName() : QString(); }

QString TfrmFields_1::targetViewName() const { return TargetView ? TargetView->objectName() : QString(); }
