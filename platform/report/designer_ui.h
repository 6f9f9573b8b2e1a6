#pragma once
// The template designer: the page with its bands, objects placed and moved with the mouse,
// a property panel, the dataset's fields to drop onto the page, and a preview with data.
#include <QDialog>
#include <QGraphicsView>
#include <QListWidget>

#include "platform/report/template.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGraphicsScene;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace report {

class RowSource;
class DesignerItem;

// Field list whose entries are dragged as "[field]" text.
class FieldList : public QListWidget {
  Q_OBJECT
 public:
  using QListWidget::QListWidget;

 protected:
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
};

// The page view; accepts dropped fields.
class DesignView : public QGraphicsView {
  Q_OBJECT
 public:
  using QGraphicsView::QGraphicsView;
 Q_SIGNALS:
  void textDropped(const QString& text, QPointF scenePos);

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;  // Ctrl + wheel zooms
};

class TemplateDesigner : public QDialog {
  Q_OBJECT
 public:
  // Edits the template read from `file`; saving writes it back there.
  TemplateDesigner(const QString& file, ReportTemplate tpl, QWidget* parent = nullptr);
  ~TemplateDesigner() override;

  // Rows for the preview and the field list (the caller keeps them); without them the field
  // list holds the fields the template uses and the preview shows field names.
  void setSampleRows(const RowSource* rows);

  const ReportTemplate& currentTemplate() const { return tpl_; }
  bool isModified() const { return modified_; }
  QString fileName() const { return file_; }

  // The selected object: band index and object index, or -1.
  int selectedBand() const { return selBand_; }
  int selectedObject() const { return selObject_; }
  void select(int band, int object);

  // Commands of the buttons.
  void addTextBox(const QString& text = QStringLiteral("文本"), QPointF atMm = QPointF(2, 1));
  void addLine();
  void addRect();
  void deleteSelected();
  void addBand(BandKind kind);
  void deleteBand();
  // Moves the selected object by a distance in mm (arrow keys; the mouse moves it directly).
  void moveSelected(QPointF byMm);
  bool save();
  void previewReport();
  // Closing: asks whether to save a changed template first.
  void reject() override;

  // Called by a dragged item: the object's new position in its band, in mm.
  void objectMoved(int band, int object, QPointF topLeftMm);

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void buildUi();
  void rebuildScene();
  void rebuildTree();
  void rebuildFields();
  void showProperties();
  void applyProperties();
  void applyBandProperties();
  void applyPage();
  void setModified(bool modified = true);
  void dropField(const QString& text, QPointF scenePos);
  ReportObject* current();

  QString file_;
  ReportTemplate tpl_;
  const RowSource* sample_ = nullptr;
  bool modified_ = false;
  bool filling_ = false;  // properties being filled from the model: no write back
  int selBand_ = -1, selObject_ = -1;
  QList<double> bandTops_;  // scene y of each band's area
  QList<QList<DesignerItem*>> items_;

  QGraphicsScene* scene_;
  DesignView* view_;
  QTreeWidget* tree_;
  FieldList* fields_;
  QLabel* status_;
  QComboBox* cboPaper_;
  QCheckBox* chkLandscape_;
  QDoubleSpinBox* spnMargins_[4];
  QDoubleSpinBox* spnBandHeight_;
  QCheckBox* chkNewPage_;
  QLineEdit* edtName_;
  QPlainTextEdit* edtText_;
  QDoubleSpinBox *spnX_, *spnY_, *spnW_, *spnH_, *spnFont_;
  QCheckBox *chkBold_, *chkFrame_, *chkWrap_;
  QComboBox* cboAlign_;
  QComboBox* cboFormat_;
  QLineEdit* edtPicture_;
};

}  // namespace report
