#pragma once
#include <QDialog>
#include <QString>

class QListWidget;
class QTabWidget;

// The help index: one page of fixed help text per topic, in a fixed order that the help
// pictures of the windows open by index (0 操作步骤 ... 17 错误识别).
class TfrmHelp : public QDialog {
 public:
  explicit TfrmHelp(QWidget* parent = nullptr);

  // Selects the page with the index; an index outside the pages leaves the selection alone.
  void SelectPage(int index);
  int CurrentPage() const;
  QTabWidget* Pages() const { return pages_; }
  QSize sizeHint() const override;

 private:
  QTabWidget* pages_ = nullptr;
  QListWidget* index_ = nullptr;
};

// Creates a help window, selects the page and shows it modally; every call makes a new one.
void ShowHelp(int pageIndex);

// The pages' titles and texts (rich text), by index.
int HelpPageCount();
QString HelpPageTitle(int index);
QString HelpPageText(int index);
