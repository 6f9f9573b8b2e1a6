#pragma once
// The template editor: six buttons, each opening the designer on one of the main documents.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

namespace report {

class RowSource;

class Tfrmxgdj : public QDialog {
  Q_OBJECT
 public:
  // endAfterDesign: the program was started only to edit a template (with parameters), so it
  // ends when the designer closes.
  explicit Tfrmxgdj(bool endAfterDesign = startedWithParameters(), QWidget* parent = nullptr);

  // True when the program got command-line parameters besides its installation folder.
  static bool startedWithParameters();
  // The templates behind the six buttons, in the order of the buttons BitBtn1..BitBtn6.
  static QStringList templateNames();

  // Opens the designer on "report\" + name (restoring the shipped template when the file is
  // missing); false when it cannot be read.
  bool design(const QString& templateName);

  // Rows of real data for the designer's preview and field list, by template name (the
  // program supplies a recent document of each kind); none: the fields the template uses.
  using SampleProvider = std::function<std::unique_ptr<RowSource>(const QString& templateName)>;
  void setSampleProvider(SampleProvider provider) { samples_ = std::move(provider); }

 private:
  bool endAfterDesign_;
  SampleProvider samples_;
};

}  // namespace report
