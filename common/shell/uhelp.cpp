/*
 * Builds a modal help window with one text page and one numbered list entry per help topic. The
 * list on the left and the tab widget with its hidden tab bar hold the same selection, each
 * following the other through signals. The caller's page index goes through SelectPage, which
 * changes the tab, and the list then follows.
 */
#include "common/shell/uhelp.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <memory>

#include "platform/ui/dialogs.h"

TfrmHelp::TfrmHelp(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmHelp"));
  setWindowTitle(QStringLiteral("软件帮助索引"));
  // Only a close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  // Eighteen tabs do not fit in one row: the topics are listed down the left instead.
  pages_->tabBar()->hide();
  index_ = new QListWidget(this);
  index_->setObjectName(QStringLiteral("lstIndex"));
  index_->setFixedWidth(130);
  for (int i = 0; i < HelpPageCount(); ++i) {
    auto* text = new QTextBrowser;
    text->setObjectName(QStringLiteral("RichEdit%1").arg(i + 1));
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setOpenLinks(false);
    text->setHtml(HelpPageText(i));
    pages_->addTab(text, HelpPageTitle(i));
    index_->addItem(QStringLiteral("%1. %2").arg(i + 1).arg(HelpPageTitle(i)));
  }
  index_->setCurrentRow(0);
  // The two connections do not loop: setting the row or tab that is already current emits no
  // signal, so the echo stops after one step. Both sides already stand at 0 here, so nothing needs
  // aligning first.
  connect(index_, &QListWidget::currentRowChanged, pages_, &QTabWidget::setCurrentIndex);
  connect(pages_, &QTabWidget::currentChanged, index_, [this](int row) { index_->setCurrentRow(row); });
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(index_);
  layout->addWidget(pages_, 1);
  resize(sizeHint());
}

QSize TfrmHelp::sizeHint() const { return QSize(760, 480); }

void TfrmHelp::SelectPage(int index) {
  if (index >= 0 && index < pages_->count()) pages_->setCurrentIndex(index);
}

int TfrmHelp::CurrentPage() const { return pages_->currentIndex(); }

void ShowHelp(int pageIndex) {
  auto form = std::make_unique<TfrmHelp>();
  form->SelectPage(pageIndex);
  ui::showModal(form.get());
}
