/*
 * Lets the user edit a report template on a drawn page, with a tree of bands and objects, a field
 * list and property boxes around it. The template in tpl_ is the single source of truth: edits
 * change it first, then the scene, tree and boxes are refilled from it. Scene items and tree
 * entries refer to objects by band and object index, so a change to the lists must be followed by
 * rebuildScene and then select. While the widgets are being refilled, filling_ is set, which keeps
 * their signals from being taken for user edits.
 */
#include "platform/report/designer_ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyleOptionGraphicsItem>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "platform/report/layout.h"
#include "platform/report/preview_ui.h"
#include "platform/report/render.h"
#include "platform/report/row_source.h"
#include "platform/ui/dialogs.h"

namespace report {
namespace {

constexpr double kPx = 96.0 / 25.4;  // scene units per mm (real size on a 96 dpi screen)
constexpr double kStrip = 16;        // height of a band's caption strip
constexpr double kGap = 6;           // room between bands

// 10.2 becomes 10.0 and 10.3 becomes 10.5: the value is doubled, rounded to a whole number and
// halved.
double snap(double mm) { return std::round(mm * 2.0) / 2.0; }  // half millimetres

QString kindCaption(ReportObject::Kind k) {
  switch (k) {
    case ReportObject::Kind::Text: return QStringLiteral("文本");
    case ReportObject::Kind::Line: return QStringLiteral("线条");
    case ReportObject::Kind::Rect: return QStringLiteral("矩形");
    case ReportObject::Kind::Picture: return QStringLiteral("图片");
  }
  return {};
}

QString objectCaption(const ReportObject& o) {
  // simplified() turns line breaks into spaces, so a text of several lines fits one tree entry.
  QString what = o.kind == ReportObject::Kind::Text ? o.text.simplified()
                 : o.kind == ReportObject::Kind::Picture ? o.pictureField
                                                         : kindCaption(o.kind);
  // A text of 30 characters shows its first 24 and an ellipsis.
  if (what.size() > 24) what = what.left(24) + QStringLiteral("…");
  return o.name.isEmpty() ? what : o.name + QStringLiteral("：") + what;
}

// Field names a template's texts use: the names in its [expressions] that are not variables.
QStringList fieldsUsed(const ReportTemplate& t) {
  static const QRegularExpression bracket(QStringLiteral("\\[([^\\]]+)\\]"));
  static const QRegularExpression name(QStringLiteral("[A-Za-z_][A-Za-z0-9_#]*(?!\\s*\\()"));
  static const QStringList variables = {"PAGE#", "TOTALPAGES", "LINE#", "ROWCOUNT", "DATE", "TIME"};
  QStringList out;
  for (const Band& b : t.bands)
    for (const ReportObject& o : b.objects) {
      // The picture field is put in brackets so that the same scan finds it. With no picture field
      // the added "[]" matches nothing, since the pattern wants at least one character between the
      // brackets.
      const QString source = o.text + QLatin1Char(' ') + QLatin1Char('[') + o.pictureField + QLatin1Char(']');
      for (auto m = bracket.globalMatch(source); m.hasNext();) {
        const QString expr = m.next().captured(1);
        // Quoted texts are not names.
        QString bare = expr;
        bare.remove(QRegularExpression(QStringLiteral("'[^']*'|\"[^\"]*\"")));
        for (auto n = name.globalMatch(bare); n.hasNext();) {
          const QString f = n.next().captured(0);
          // Names are compared without regard to case, so [Room] and [ROOM] give one entry, in the
          // spelling met first.
          if (!variables.contains(f.toUpper()) && !out.contains(f, Qt::CaseInsensitive)) out << f;
        }
      }
    }
  out.sort(Qt::CaseInsensitive);
  return out;
}

}  // namespace

// One template object on the design page.
class DesignerItem : public QGraphicsItem {
 public:
  // The item keeps a reference to the designer's template and two indexes, not a copy of the
  // object. It is therefore only good until objects or bands are added, removed or reordered;
  // rebuildScene then replaces it.
  DesignerItem(TemplateDesigner* designer, const ReportTemplate& tpl, int band, int object,
               double bandTop)
      : designer_(designer), tpl_(tpl), band_(band), object_(object), bandTop_(bandTop) {
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    const ReportObject& o = obj();
    // The item has no scene yet, so itemChange passes this position through: opening a template
    // neither snaps nor clamps the stored positions. Object coordinates are millimetres from the
    // left margin and from the top of the band.
    setPos(originX() + o.rect.x() * kPx, bandTop_ + o.rect.y() * kPx);
  }
  int band() const { return band_; }
  int object() const { return object_; }

  QRectF boundingRect() const override {
    const ReportObject& o = obj();
    // A horizontal line has no height, so two units are added on each side to leave an area 4
    // units high that the mouse can hit. The rectangle is normalized first, because a negative
    // width or height would make the margin shrink it instead.
    return QRectF(0, 0, o.rect.width() * kPx, o.rect.height() * kPx).normalized().adjusted(-2, -2, 2, 2);
  }

  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
    const ReportObject& o = obj();
    const QRectF r(0, 0, o.rect.width() * kPx, o.rect.height() * kPx);
    p->save();
    if (o.kind == ReportObject::Kind::Text && !o.frame) {
      p->setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 0, Qt::DotLine));  // outline of a frameless box
      p->drawRect(r);
    }
    // Text objects show their raw text with the [expressions] unevaluated. A picture is painted
    // without text, and its field name is written over it below.
    paintObject(*p, o, r, o.kind == ReportObject::Kind::Picture ? QString() : o.text, kPx);
    if (o.kind == ReportObject::Kind::Picture) {
      p->setPen(Qt::gray);
      p->drawText(r, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("图片\n") + o.pictureField);
    }
    if (isSelected()) {
      p->setPen(QPen(QColor(0x20, 0x60, 0xe0), 0, Qt::DashLine));
      // Drawn one unit inside the bounding rectangle, so the dashes stay within the area Qt
      // repaints for the item.
      p->drawRect(boundingRect().adjusted(1, 1, -1, -1));
    }
    p->restore();
  }

 protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override {
    // Asked before the move takes place: the returned point replaces the one the mouse proposed,
    // so the item steps along the grid while it is dragged.
    if (change == ItemPositionChange && scene()) {
      // Snap to half millimetres and keep the object inside its band.
      const ReportObject& o = obj();
      const Band& b = tpl_.bands[band_];
      const QPointF p = value.toPointF();
      double x = snap((p.x() - originX()) / kPx);
      double y = snap((p.y() - bandTop_) / kPx);
      // An object may reach into the left margin but not past the printable width. With a margin
      // of 10, a printable width of 190 and an object 40 wide, x stays between -10 and 150. The
      // inner max keeps the upper limit from falling below the lower one for an object that is too
      // wide, which std::clamp does not allow.
      x = std::clamp(x, -tpl_.page.marginLeft, std::max(-tpl_.page.marginLeft, tpl_.page.printableWidth() - o.rect.width()));
      // In a band of 8 mm an object 6 mm high can move from 0 to 2; one higher than the band stays
      // at 0.
      y = std::clamp(y, 0.0, std::max(0.0, b.height - std::max(0.0, o.rect.height())));
      return QPointF(originX() + x * kPx, bandTop_ + y * kPx);
    }
    // The position is final here, already snapped and clamped, and is handed to the designer in
    // millimetres to be written into the template.
    if (change == ItemPositionHasChanged && scene()) {
      const QPointF p = value.toPointF();
      designer_->objectMoved(band_, object_, QPointF((p.x() - originX()) / kPx, (p.y() - bandTop_) / kPx));
    }
    return QGraphicsItem::itemChange(change, value);
  }

 private:
  const ReportObject& obj() const { return tpl_.bands[band_].objects[object_]; }
  // x = 0 of an object lies at the left margin, not at the paper's edge.
  double originX() const { return tpl_.page.marginLeft * kPx; }

  TemplateDesigner* designer_;
  const ReportTemplate& tpl_;
  int band_, object_;
  double bandTop_;
};

// Fields travel as plain text in template syntax, "[a] [b]" for two of them, so the drop can use
// the text as the content of a new box.
QMimeData* FieldList::mimeData(const QList<QListWidgetItem*>& items) const {
  auto* mime = new QMimeData;
  QStringList texts;
  for (const QListWidgetItem* i : items) texts << QLatin1Char('[') + i->text() + QLatin1Char(']');
  mime->setText(texts.join(QLatin1Char(' ')));
  return mime;
}

// The base class would offer the drag to the items in the scene, which take no drops, so it is
// accepted here. The move event needs the same answer, or the drop would be refused on the way.
void DesignView::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasText()) e->acceptProposedAction();
}

void DesignView::dragMoveEvent(QDragMoveEvent* e) {
  if (e->mimeData()->hasText()) e->acceptProposedAction();
}

void DesignView::wheelEvent(QWheelEvent* e) {
  if (e->modifiers() & Qt::ControlModifier) {
    const double factor = e->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
    const double zoom = transform().m11() * factor;
    // The limit is tested on the zoom that would result: at 4.5 a further step gives 5.175 and is
    // ignored. The two factors are reciprocal, so one step in and one step out return to the same
    // size.
    if (zoom > 0.3 && zoom < 5) scale(factor, factor);
    return;
  }
  QGraphicsView::wheelEvent(e);
}

void DesignView::dropEvent(QDropEvent* e) {
  if (!e->mimeData()->hasText()) return;
  // The drop point is converted to scene units here, so the receiver does not depend on zoom or
  // scrolling.
  Q_EMIT textDropped(e->mimeData()->text(), mapToScene(e->position().toPoint()));
  e->acceptProposedAction();
}

TemplateDesigner::TemplateDesigner(const QString& file, ReportTemplate tpl, QWidget* parent)
    : QDialog(parent), file_(file), tpl_(std::move(tpl)) {
  setObjectName(QStringLiteral("TemplateDesigner"));
  // Sorted before anything is built, because the scene items, the tree and the selection all refer
  // to bands by their index in this list.
  tpl_.sortBands();
  // The widgets must exist before the calls below fill them; setModified also writes to the status
  // label made here.
  buildUi();
  rebuildScene();
  rebuildTree();
  rebuildFields();
  showProperties();
  setModified(false);
}

TemplateDesigner::~TemplateDesigner() {
  // The scene and the tree go after this object: their last signals must not reach it.
  filling_ = true;
  // The handlers of these signals use members that are gone once this destructor has finished,
  // while Qt deletes the child objects only afterwards.
  scene_->disconnect(this);
  tree_->disconnect(this);
}

// Creates and fills the widgets first and connects them last, so that setting ranges and adding
// combo entries does not yet reach the apply methods.
void TemplateDesigner::buildUi() {
  resize(1280, 820);
  auto button = [this](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a dialog are auto-default, and Enter in a line edit would then press one of
    // them.
    b->setAutoDefault(false);
    return b;
  };
  QPushButton* btnAddText = button("btnAddText", QStringLiteral("添加文本框"));
  QPushButton* btnAddLine = button("btnAddLine", QStringLiteral("添加线条"));
  QPushButton* btnAddRect = button("btnAddRect", QStringLiteral("添加矩形"));
  QPushButton* btnDelete = button("btnDelete", QStringLiteral("删除对象"));
  QPushButton* btnAddBand = button("btnAddBand", QStringLiteral("添加区域"));
  QPushButton* btnDeleteBand = button("btnDeleteBand", QStringLiteral("删除区域"));
  QPushButton* btnPreview = button("btnPreview", QStringLiteral("预览"));
  QPushButton* btnSave = button("btnSave", QStringLiteral("保存"));
  QPushButton* btnClose = button("btnClose", QStringLiteral("关闭"));
  // One action per band kind; addBand refuses a kind the template already has.
  auto* bandMenu = new QMenu(btnAddBand);
  for (BandKind k : {BandKind::ReportTitle, BandKind::PageHeader, BandKind::MasterData,
                     BandKind::ReportSummary, BandKind::PageFooter})
    bandMenu->addAction(bandKindCaption(k), this, [this, k] { addBand(k); });
  btnAddBand->setMenu(bandMenu);

  auto* bar = new QHBoxLayout;
  for (QPushButton* b : {btnAddText, btnAddLine, btnAddRect, btnDelete, btnAddBand, btnDeleteBand})
    bar->addWidget(b);
  bar->addStretch(1);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("lblStatus"));
  bar->addWidget(status_);
  for (QPushButton* b : {btnPreview, btnSave, btnClose}) bar->addWidget(b);

  // Left: bands and objects, and the dataset's fields.
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("treObjects"));
  tree_->setHeaderLabel(QStringLiteral("区域和对象"));
  fields_ = new FieldList(this);
  fields_->setObjectName(QStringLiteral("lstFields"));
  fields_->setDragEnabled(true);
  fields_->setToolTip(QStringLiteral("把字段拖到页面上，或双击加入选中的文本框"));
  auto* left = new QWidget(this);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(tree_, 3);
  leftLayout->addWidget(new QLabel(QStringLiteral("数据字段（拖到页面上）："), left));
  leftLayout->addWidget(fields_, 2);

  scene_ = new QGraphicsScene(this);
  view_ = new DesignView(scene_, this);
  view_->setObjectName(QStringLiteral("viewPage"));
  view_->setAcceptDrops(true);
  view_->setBackgroundBrush(QColor(0x90, 0x90, 0x90));
  view_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  view_->setDragMode(QGraphicsView::RubberBandDrag);

  // Right: page, band and object properties.
  auto* right = new QWidget(this);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  auto* pageBox = new QGroupBox(QStringLiteral("纸张"), right);
  auto* pageForm = new QFormLayout(pageBox);
  cboPaper_ = new QComboBox(pageBox);
  cboPaper_->setObjectName(QStringLiteral("cboPaper"));
  cboPaper_->addItems({QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("B5"), QStringLiteral("自定义")});
  chkLandscape_ = new QCheckBox(QStringLiteral("横向"), pageBox);
  chkLandscape_->setObjectName(QStringLiteral("chkLandscape"));
  pageForm->addRow(QStringLiteral("纸张大小"), cboPaper_);
  pageForm->addRow(QString(), chkLandscape_);
  auto* margins = new QHBoxLayout;
  const char* marginNames[] = {"spnMarginLeft", "spnMarginTop", "spnMarginRight", "spnMarginBottom"};
  for (int i = 0; i < 4; ++i) {
    spnMargins_[i] = new QDoubleSpinBox(pageBox);
    spnMargins_[i]->setObjectName(QLatin1String(marginNames[i]));
    spnMargins_[i]->setRange(0, 60);
    spnMargins_[i]->setDecimals(1);
    margins->addWidget(spnMargins_[i]);
  }
  pageForm->addRow(QStringLiteral("边距 左上右下"), margins);
  auto* bandBox = new QGroupBox(QStringLiteral("区域"), right);
  auto* bandForm = new QFormLayout(bandBox);
  // Sets the range before a value is put in. A value outside it is clamped by the box, and the
  // next applyProperties would store the clamped one.
  auto spin = [](QWidget* parent, const char* name, double min, double max, double step) {
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setDecimals(1);
    return s;
  };
  spnBandHeight_ = spin(bandBox, "spnBandHeight", 0, 400, 1);
  spnBandHeight_->setSuffix(QStringLiteral(" mm"));
  chkNewPage_ = new QCheckBox(QStringLiteral("每行数据另起一页"), bandBox);
  chkNewPage_->setObjectName(QStringLiteral("chkNewPage"));
  bandForm->addRow(QStringLiteral("高度"), spnBandHeight_);
  bandForm->addRow(QString(), chkNewPage_);
  auto* objBox = new QGroupBox(QStringLiteral("对象"), right);
  auto* objForm = new QFormLayout(objBox);
  edtName_ = new QLineEdit(objBox);
  edtName_->setObjectName(QStringLiteral("edtName"));
  edtName_->setToolTip(QStringLiteral("程序按名称填写的对象（如 Memo_tz）"));
  edtText_ = new QPlainTextEdit(objBox);
  edtText_->setObjectName(QStringLiteral("edtText"));
  edtText_->setToolTip(QStringLiteral("文字和 [字段]、[SUM(字段)]、第[PAGE#]页 共[TOTALPAGES]页"));
  edtText_->setMaximumHeight(90);
  // x starts below zero because an object may stand in the left margin; y cannot, as an object
  // belongs inside its band.
  spnX_ = spin(objBox, "spnX", -50, 500, 0.5);
  spnY_ = spin(objBox, "spnY", 0, 500, 0.5);
  spnW_ = spin(objBox, "spnW", 0, 500, 0.5);
  spnH_ = spin(objBox, "spnH", 0, 500, 0.5);
  spnFont_ = spin(objBox, "spnFont", 5, 72, 0.5);
  chkBold_ = new QCheckBox(QStringLiteral("粗体"), objBox);
  chkBold_->setObjectName(QStringLiteral("chkBold"));
  chkFrame_ = new QCheckBox(QStringLiteral("边框"), objBox);
  chkFrame_->setObjectName(QStringLiteral("chkFrame"));
  chkWrap_ = new QCheckBox(QStringLiteral("自动换行"), objBox);
  chkWrap_->setObjectName(QStringLiteral("chkWrap"));
  cboAlign_ = new QComboBox(objBox);
  cboAlign_->setObjectName(QStringLiteral("cboAlign"));
  cboAlign_->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
  cboFormat_ = new QComboBox(objBox);
  cboFormat_->setObjectName(QStringLiteral("cboFormat"));
  cboFormat_->setEditable(true);
  cboFormat_->addItems({QString(), QStringLiteral("0.00"), QStringLiteral("0")});
  cboFormat_->setToolTip(QStringLiteral("数字格式：0.00 两位小数，0 取整，空为原样"));
  edtPicture_ = new QLineEdit(objBox);
  edtPicture_->setObjectName(QStringLiteral("edtPicture"));
  edtPicture_->setToolTip(QStringLiteral("图片文件路径的字段名"));
  auto* pos = new QHBoxLayout;
  pos->addWidget(spnX_);
  pos->addWidget(spnY_);
  auto* size = new QHBoxLayout;
  size->addWidget(spnW_);
  size->addWidget(spnH_);
  auto* checks = new QHBoxLayout;
  checks->addWidget(chkBold_);
  checks->addWidget(chkFrame_);
  checks->addWidget(chkWrap_);
  objForm->addRow(QStringLiteral("名称"), edtName_);
  objForm->addRow(QStringLiteral("内容"), edtText_);
  objForm->addRow(QStringLiteral("左、上(mm)"), pos);
  objForm->addRow(QStringLiteral("宽、高(mm)"), size);
  objForm->addRow(QStringLiteral("字号"), spnFont_);
  objForm->addRow(QStringLiteral("对齐"), cboAlign_);
  objForm->addRow(checks);
  objForm->addRow(QStringLiteral("数字格式"), cboFormat_);
  objForm->addRow(QStringLiteral("图片字段"), edtPicture_);
  rightLayout->addWidget(pageBox);
  rightLayout->addWidget(bandBox);
  rightLayout->addWidget(objBox);
  rightLayout->addStretch(1);

  auto* split = new QSplitter(this);
  split->addWidget(left);
  split->addWidget(view_);
  split->addWidget(right);
  split->setStretchFactor(1, 1);
  split->setSizes({230, 760, 290});
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(split, 1);

  connect(btnAddText, &QPushButton::clicked, this, [this] { addTextBox(); });
  connect(btnAddLine, &QPushButton::clicked, this, &TemplateDesigner::addLine);
  connect(btnAddRect, &QPushButton::clicked, this, &TemplateDesigner::addRect);
  connect(btnDelete, &QPushButton::clicked, this, &TemplateDesigner::deleteSelected);
  connect(btnDeleteBand, &QPushButton::clicked, this, &TemplateDesigner::deleteBand);
  connect(btnPreview, &QPushButton::clicked, this, &TemplateDesigner::previewReport);
  connect(btnSave, &QPushButton::clicked, this, &TemplateDesigner::save);
  connect(btnClose, &QPushButton::clicked, this, &TemplateDesigner::reject);
  connect(view_, &DesignView::textDropped, this, &TemplateDesigner::dropField);
  connect(fields_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    const QString field = QLatin1Char('[') + item->text() + QLatin1Char(']');
    // A double click adds to the selected text box at its cursor, and the resulting textChanged
    // stores it through applyProperties. Without a selected text box a new one is made.
    ReportObject* o = current();
    if (o && o->kind == ReportObject::Kind::Text) edtText_->insertPlainText(field);
    else addTextBox(field);
  });
  connect(scene_, &QGraphicsScene::selectionChanged, this, [this] {
    if (filling_) return;
    const auto selected = scene_->selectedItems();
    // Only a single selected item changes the current object. A rubber band over several leaves
    // selBand_ and selObject_ as they were; an empty selection drops the object but keeps the
    // band, which the add buttons still need.
    auto* item = selected.size() == 1 ? dynamic_cast<DesignerItem*>(selected.first()) : nullptr;
    if (item) select(item->band(), item->object());
    else if (selected.isEmpty()) select(selBand_, -1);
  });
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (filling_ || !item) return;
    // The two numbers were stored by rebuildTree; the second is -1 for the entry of a band itself.
    select(item->data(0, Qt::UserRole).toInt(), item->data(0, Qt::UserRole + 1).toInt());
  });
  auto apply = [this] { applyProperties(); };
  // textEdited fires for typing only, but textChanged, valueChanged and toggled fire also when the
  // program sets a value. The apply methods therefore test filling_ first.
  connect(edtName_, &QLineEdit::textEdited, this, apply);
  connect(edtText_, &QPlainTextEdit::textChanged, this, apply);
  connect(edtPicture_, &QLineEdit::textEdited, this, apply);
  for (QDoubleSpinBox* s : {spnX_, spnY_, spnW_, spnH_, spnFont_})
    connect(s, &QDoubleSpinBox::valueChanged, this, apply);
  for (QCheckBox* c : {chkBold_, chkFrame_, chkWrap_}) connect(c, &QCheckBox::toggled, this, apply);
  connect(cboAlign_, &QComboBox::currentIndexChanged, this, apply);
  connect(cboFormat_, &QComboBox::currentTextChanged, this, apply);
  connect(spnBandHeight_, &QDoubleSpinBox::valueChanged, this, &TemplateDesigner::applyBandProperties);
  connect(chkNewPage_, &QCheckBox::toggled, this, &TemplateDesigner::applyBandProperties);
  connect(cboPaper_, &QComboBox::currentTextChanged, this, &TemplateDesigner::applyPage);
  connect(chkLandscape_, &QCheckBox::toggled, this, &TemplateDesigner::applyPage);
  for (QDoubleSpinBox* m : spnMargins_) connect(m, &QDoubleSpinBox::valueChanged, this, &TemplateDesigner::applyPage);
}

// The rows are not copied: the source must stay alive as long as the designer may list fields or
// preview with it. Null means no sample data.
void TemplateDesigner::setSampleRows(const RowSource* rows) {
  sample_ = rows;
  rebuildFields();
}

// Returns the selected object, or null when only a band or nothing is selected. The pointer leads
// into the template's list, so it must not be used after objects or bands have been added or
// removed.
ReportObject* TemplateDesigner::current() {
  if (selBand_ < 0 || selBand_ >= tpl_.bands.size()) return nullptr;
  auto& objects = tpl_.bands[selBand_].objects;
  return selObject_ >= 0 && selObject_ < objects.size() ? &objects[selObject_] : nullptr;
}

// Draws the whole page anew from the template, the bands one below another. Afterwards
// items_[b][o] stands for object o of band b, which select and applyProperties rely on. Earlier
// DesignerItem pointers are dangling from here on.
void TemplateDesigner::rebuildScene() {
  // Clearing the scene and selecting items again emits selectionChanged, which would otherwise
  // call select in the middle of the rebuild.
  filling_ = true;
  scene_->clear();
  items_.clear();
  bandTops_.clear();
  const double pageW = tpl_.page.width * kPx;
  const double contentW = tpl_.page.printableWidth() * kPx;
  const double left = tpl_.page.marginLeft * kPx;
  double y = 0;
  for (int b = 0; b < tpl_.bands.size(); ++b) {
    const Band& band = tpl_.bands[b];
    auto* strip = scene_->addRect(0, y, pageW, kStrip, Qt::NoPen, QColor(0xd8, 0xe4, 0xf0));
    strip->setZValue(-2);
    QString caption = bandKindCaption(band.kind) + QStringLiteral("  %1 mm").arg(band.height);
    if (band.newPageEachRow) caption += QStringLiteral("  每行另起一页");
    auto* text = scene_->addSimpleText(caption);
    text->setPos(4, y + 1);
    text->setZValue(-1);
    y += kStrip;
    // Records where the band's white area starts, below its caption strip; dropField needs it.
    // With a first band of 12 mm the top is 16, the area is 45.35 units high, and the next strip
    // begins at 67.35 after the gap.
    bandTops_ << y;
    auto* area = scene_->addRect(0, y, pageW, band.height * kPx, Qt::NoPen, Qt::white);
    // Negative z values keep strips, areas and margin outlines behind the objects, whose z stays
    // 0.
    area->setZValue(-2);
    auto* margins = scene_->addRect(left, y, contentW, band.height * kPx, QPen(QColor(0xc0, 0xc0, 0xc0), 0, Qt::DashLine));
    margins->setZValue(-1);
    QList<DesignerItem*> row;
    for (int o = 0; o < band.objects.size(); ++o) {
      auto* item = new DesignerItem(this, tpl_, b, o, y);
      scene_->addItem(item);
      // The selection outlives the rebuild by its indexes, so a caller that removes an object must
      // adjust selObject_ first.
      if (b == selBand_ && o == selObject_) item->setSelected(true);
      row << item;
    }
    items_ << row;
    y += band.height * kPx + kGap;
  }
  scene_->setSceneRect(-10, -10, pageW + 20, y + 20);
  filling_ = false;
}

void TemplateDesigner::rebuildTree() {
  filling_ = true;
  tree_->clear();
  QTreeWidgetItem* currentItem = nullptr;
  for (int b = 0; b < tpl_.bands.size(); ++b) {
    const Band& band = tpl_.bands[b];
    auto* top = new QTreeWidgetItem(tree_, {bandKindCaption(band.kind)});
    top->setData(0, Qt::UserRole, b);
    top->setData(0, Qt::UserRole + 1, -1);
    // A band's entry becomes current only when none of its objects is selected.
    if (b == selBand_ && selObject_ < 0) currentItem = top;
    for (int o = 0; o < band.objects.size(); ++o) {
      auto* child = new QTreeWidgetItem(top, {objectCaption(band.objects[o])});
      child->setData(0, Qt::UserRole, b);
      child->setData(0, Qt::UserRole + 1, o);
      if (b == selBand_ && o == selObject_) currentItem = child;
    }
    top->setExpanded(true);
  }
  // Done while filling_ is still set, so that the tree's signal does not call select again.
  if (currentItem) tree_->setCurrentItem(currentItem);
  filling_ = false;
}

void TemplateDesigner::rebuildFields() {
  fields_->clear();
  // The sample's fields come first in their own order, followed by the names found only in the
  // template. A field known to both appears once, in the sample's spelling.
  QStringList names = sample_ ? sample_->fieldNames() : QStringList();
  for (const QString& f : fieldsUsed(tpl_))
    if (!names.contains(f, Qt::CaseInsensitive)) names << f;
  fields_->addItems(names);
}

// The one place that changes the selection for scene, tree and property boxes together. Indexes
// out of range are accepted: a bad band becomes the first one, or -1 in a template without bands,
// and a bad object becomes -1. The scene must already match the template, because items_ is walked
// by index.
void TemplateDesigner::select(int band, int object) {
  if (band < 0 || band >= tpl_.bands.size()) {
    band = tpl_.bands.isEmpty() ? -1 : 0;
    object = -1;
  }
  if (band >= 0 && (object < -1 || object >= tpl_.bands[band].objects.size())) object = -1;
  selBand_ = band;
  selObject_ = object;
  filling_ = true;
  for (int b = 0; b < items_.size(); ++b)
    for (int o = 0; o < items_[b].size(); ++o) items_[b][o]->setSelected(b == band && o == object);
  filling_ = false;
  rebuildTree();
  showProperties();
}

void TemplateDesigner::showProperties() {
  // Each setter below may fire a change signal. Without the flag the first one would make
  // applyProperties write the previous object's remaining box values into the new object.
  filling_ = true;
  cboPaper_->setCurrentText(tpl_.page.paperName());
  chkLandscape_->setChecked(tpl_.page.landscape);
  spnMargins_[0]->setValue(tpl_.page.marginLeft);
  spnMargins_[1]->setValue(tpl_.page.marginTop);
  spnMargins_[2]->setValue(tpl_.page.marginRight);
  spnMargins_[3]->setValue(tpl_.page.marginBottom);
  const bool hasBand = selBand_ >= 0 && selBand_ < tpl_.bands.size();
  spnBandHeight_->setEnabled(hasBand);
  // Starting a new page for each row makes sense for the data band alone; applyBandProperties
  // clears the mark for the other kinds.
  chkNewPage_->setEnabled(hasBand && tpl_.bands[selBand_].kind == BandKind::MasterData);
  if (hasBand) {
    spnBandHeight_->setValue(tpl_.bands[selBand_].height);
    chkNewPage_->setChecked(tpl_.bands[selBand_].newPageEachRow);
  }
  const ReportObject* o = current();
  const bool isText = o && o->kind == ReportObject::Kind::Text;
  for (QWidget* w : std::initializer_list<QWidget*>{edtName_, spnX_, spnY_, spnW_, spnH_}) w->setEnabled(o);
  for (QWidget* w : std::initializer_list<QWidget*>{edtText_, spnFont_, chkBold_, chkWrap_, cboAlign_, cboFormat_})
    w->setEnabled(isText);
  chkFrame_->setEnabled(isText || (o && o->kind == ReportObject::Kind::Picture));
  edtPicture_->setEnabled(o && o->kind == ReportObject::Kind::Picture);
  if (o) {
    edtName_->setText(o->name);
    edtText_->setPlainText(o->text);
    spnX_->setValue(o->rect.x());
    spnY_->setValue(o->rect.y());
    spnW_->setValue(o->rect.width());
    spnH_->setValue(o->rect.height());
    spnFont_->setValue(o->fontSize);
    chkBold_->setChecked(o->bold);
    // A box framed on some sides only shows as unchecked.
    chkFrame_->setChecked(o->frame == FrameAll);
    chkWrap_->setChecked(o->wordWrap);
    // Anything that is neither centred nor right-aligned shows as left, index 0; applyProperties
    // maps the indexes back in the same way.
    cboAlign_->setCurrentIndex(o->hAlign & Qt::AlignHCenter ? 1 : o->hAlign & Qt::AlignRight ? 2 : 0);
    cboFormat_->setCurrentText(o->numberFormat);
    edtPicture_->setText(o->pictureField);
  } else {
    edtName_->clear();
    edtText_->clear();
    edtPicture_->clear();
  }
  filling_ = false;
}

// Copies the property boxes into the selected object, whichever box changed. Only the values that
// belong to the object's kind are written, so a line or picture keeps its stored text settings.
void TemplateDesigner::applyProperties() {
  ReportObject* o = current();
  if (filling_ || !o) return;
  o->name = edtName_->text().trimmed();
  if (o->kind == ReportObject::Kind::Text) {
    o->text = edtText_->toPlainText();
    o->fontSize = spnFont_->value();
    o->bold = chkBold_->isChecked();
    o->wordWrap = chkWrap_->isChecked();
    o->hAlign = cboAlign_->currentIndex() == 1 ? Qt::AlignHCenter
                : cboAlign_->currentIndex() == 2 ? Qt::AlignRight
                                                 : Qt::AlignLeft;
    o->numberFormat = cboFormat_->currentText().trimmed();
  }
  // With a frame on the left side only, the box is unchecked and frame differs from FrameAll: the
  // two agree, and editing the text leaves the left side alone. Checking the box makes them
  // disagree and sets all four sides.
  if (o->kind == ReportObject::Kind::Text || o->kind == ReportObject::Kind::Picture) {
    // A box framed on some sides only keeps them until the frame is switched.
    if (chkFrame_->isChecked() != (o->frame == FrameAll)) o->frame = chkFrame_->isChecked() ? FrameAll : 0;
  }
  if (o->kind == ReportObject::Kind::Picture) o->pictureField = edtPicture_->text().trimmed();
  const QRectF r(spnX_->value(), spnY_->value(), spnW_->value(), spnH_->value());
  // Compared before the assignment, since afterwards both would be equal.
  const bool geometry = r != o->rect;
  o->rect = r;
  setModified();
  // A new position or size needs new items, as they take both from the template when built. Other
  // changes need only a repaint of the one item.
  if (geometry) {
    rebuildScene();
  } else if (selBand_ < items_.size() && selObject_ < items_[selBand_].size()) {
    items_[selBand_][selObject_]->update();
  }
  // Only the caption of the current tree entry changes.
  if (QTreeWidgetItem* item = tree_->currentItem(); item && item->data(0, Qt::UserRole + 1).toInt() == selObject_)
    item->setText(0, objectCaption(*o));
}

void TemplateDesigner::applyBandProperties() {
  if (filling_ || selBand_ < 0 || selBand_ >= tpl_.bands.size()) return;
  Band& b = tpl_.bands[selBand_];
  b.height = spnBandHeight_->value();
  b.newPageEachRow = b.kind == BandKind::MasterData && chkNewPage_->isChecked();
  setModified();
  // Changing the height of one band shifts all bands below it, so a repaint of this one would not
  // do.
  rebuildScene();
}

void TemplateDesigner::applyPage() {
  // showProperties sets paper, orientation and margins one after another; without this test the
  // first signal would store a mixture of old and new values.
  if (filling_) return;
  const bool landscape = chkLandscape_->isChecked();
  if (cboPaper_->currentText() == QLatin1String("自定义")) {
    // A custom size keeps its measures; turning it swaps them.
    if (landscape != tpl_.page.landscape) std::swap(tpl_.page.width, tpl_.page.height);
    // Stored after the comparison above, which needs the old orientation: a sheet of 100 x 150
    // turned to landscape becomes 150 x 100, and a mere change of margin swaps nothing.
    tpl_.page.landscape = landscape;
  } else if (cboPaper_->currentText() != tpl_.page.paperName() || landscape != tpl_.page.landscape) {
    // Replaces the whole page settings, margins included, but only when paper or orientation
    // really changed.
    tpl_.page = PageSettings::paper(cboPaper_->currentText(), landscape);
  }
  // Written after the page was possibly replaced, so the margins in the boxes survive a change of
  // paper.
  tpl_.page.marginLeft = spnMargins_[0]->value();
  tpl_.page.marginTop = spnMargins_[1]->value();
  tpl_.page.marginRight = spnMargins_[2]->value();
  tpl_.page.marginBottom = spnMargins_[3]->value();
  setModified();
  rebuildScene();
}

// Updates flag, window title and status label together. Passing false empties the label, so a
// message such as the one in save has to be set after this call.
void TemplateDesigner::setModified(bool modified) {
  modified_ = modified;
  const QString name = QFileInfo(file_).fileName();
  setWindowTitle(QStringLiteral("报表设计 - ") + name + (modified ? QStringLiteral(" *") : QString()));
  status_->setText(modified ? QStringLiteral("已修改") : QString());
}

// Adds a box 40 mm wide to the selected band, at a point in millimetres within that band. In a
// template without bands it creates the data band first, and addBand selects it.
void TemplateDesigner::addTextBox(const QString& text, QPointF atMm) {
  if (tpl_.bands.isEmpty()) addBand(BandKind::MasterData);
  if (selBand_ < 0) selBand_ = 0;
  Band& b = tpl_.bands[selBand_];
  ReportObject o;
  o.kind = ReportObject::Kind::Text;
  o.text = text;
  // The box is kept inside the band: dropped at 7.3 in a band of 8 mm it starts at 2 and is 6
  // high, while a band of 4 mm gives y = 0 and height 4. The height never falls below 1 mm, so the
  // box can still be seen in a band of height 0.
  o.rect = QRectF(snap(atMm.x()), snap(std::clamp(atMm.y(), 0.0, std::max(0.0, b.height - 6))), 40, std::min(6.0, std::max(1.0, b.height)));
  b.objects << o;
  setModified();
  rebuildScene();
  // select comes after the rebuild because the new object has no scene item before it. The new
  // object is the last in its band.
  select(selBand_, int(b.objects.size()) - 1);
}

void TemplateDesigner::addLine() {
  if (tpl_.bands.isEmpty()) return;
  if (selBand_ < 0) selBand_ = 0;
  ReportObject o;
  o.kind = ReportObject::Kind::Line;
  // Zero height makes it a horizontal line, here across the printable width at the top of the
  // band.
  o.rect = QRectF(0, 0, tpl_.page.printableWidth(), 0);
  o.lineWidth = 0.3;
  tpl_.bands[selBand_].objects << o;
  setModified();
  rebuildScene();
  select(selBand_, int(tpl_.bands[selBand_].objects.size()) - 1);
}

void TemplateDesigner::addRect() {
  if (tpl_.bands.isEmpty()) return;
  if (selBand_ < 0) selBand_ = 0;
  ReportObject o;
  o.kind = ReportObject::Kind::Rect;
  // 10 mm high, or as high as the band if that is lower: 8 in a new data band.
  o.rect = QRectF(0, 0, 40, std::min(10.0, tpl_.bands[selBand_].height));
  o.lineWidth = 0.3;
  tpl_.bands[selBand_].objects << o;
  setModified();
  rebuildScene();
  select(selBand_, int(tpl_.bands[selBand_].objects.size()) - 1);
}

void TemplateDesigner::deleteSelected() {
  if (!current()) return;
  tpl_.bands[selBand_].objects.removeAt(selObject_);
  setModified();
  // Cleared before the rebuild; otherwise the object that moves up into the freed index would be
  // drawn as selected.
  selObject_ = -1;
  rebuildScene();
  select(selBand_, -1);
}

void TemplateDesigner::addBand(BandKind kind) {
  // A template holds at most one band of each kind, so the kind is enough to find the new band
  // again below.
  if (tpl_.band(kind)) {
    ui::info(QStringLiteral("已有“%1”区域").arg(bandKindCaption(kind)));
    return;
  }
  Band b;
  b.kind = kind;
  b.height = kind == BandKind::MasterData ? 8 : 12;
  tpl_.bands << b;
  tpl_.sortBands();
  setModified();
  // Sorting may have put the new band anywhere, so its index is looked up by kind. The search ends
  // because the band was just added.
  int index = 0;
  while (tpl_.bands[index].kind != kind) ++index;
  rebuildScene();
  select(index, -1);
}

void TemplateDesigner::deleteBand() {
  if (selBand_ < 0 || selBand_ >= tpl_.bands.size()) return;
  const Band& b = tpl_.bands[selBand_];
  // Only a band that still has objects asks first; an empty one goes at once.
  if (!b.objects.isEmpty() &&
      !ui::ask(QStringLiteral("“%1”区域中有%2个对象，确定删除吗？").arg(bandKindCaption(b.kind)).arg(b.objects.size())))
    return;
  tpl_.bands.removeAt(selBand_);
  setModified();
  rebuildScene();
  // Selects the band that moved up, or the last one. Removing index 2 of three bands gives min(2,
  // 1) = 1; removing the only band gives -1, which select takes as no selection.
  select(std::min<int>(selBand_, int(tpl_.bands.size()) - 1), -1);
}

// Moves the selected object for the arrow keys. y is held inside the band: from 1.5 a step of 5
// gives 6.5, which becomes 2 for an object 6 high in a band of 8. The scene is rebuilt from the
// template, so the item itself is not moved.
void TemplateDesigner::moveSelected(QPointF byMm) {
  ReportObject* o = current();
  if (!o) return;
  const Band& b = tpl_.bands[selBand_];
  o->rect.moveTo(snap(o->rect.x() + byMm.x()),
                 std::clamp(snap(o->rect.y() + byMm.y()), 0.0, std::max(0.0, b.height - o->rect.height())));
  setModified();
  rebuildScene();
  showProperties();
}

// Takes over a position from the scene while the user drags. It must not rebuild the scene, as
// that would delete the item being dragged in the middle of its own itemChange call.
void TemplateDesigner::objectMoved(int band, int object, QPointF topLeftMm) {
  if (filling_ || band >= tpl_.bands.size() || object >= tpl_.bands[band].objects.size()) return;
  ReportObject& o = tpl_.bands[band].objects[object];
  const QPointF p(snap(topLeftMm.x()), snap(topLeftMm.y()));
  // A report of the position already stored does not mark the template as modified.
  if (p == o.rect.topLeft()) return;
  o.rect.moveTo(p);
  setModified();
  if (band == selBand_ && object == selObject_) {
    // The boxes follow the drag, but their valueChanged must not reach applyProperties, which
    // would rebuild the scene after x was set and y was not.
    filling_ = true;
    spnX_->setValue(p.x());
    spnY_->setValue(p.y());
    filling_ = false;
  }
}

void TemplateDesigner::dropField(const QString& text, QPointF scenePos) {
  for (int b = 0; b < tpl_.bands.size(); ++b) {
    const double top = bandTops_.value(b);
    // Only the white area of a band takes a drop; on a caption strip, in a gap or below the last
    // band nothing happens.
    if (scenePos.y() >= top && scenePos.y() <= top + tpl_.bands[b].height * kPx) {
      // addTextBox puts the box into the selected band, so the band under the mouse is selected
      // first.
      selBand_ = b;
      // Turns scene units into millimetres from margin and band top: with a left margin of 10 mm,
      // x = 113.4 gives (113.4 - 37.8) / 3.78 = 20.
      addTextBox(text, QPointF((scenePos.x() - tpl_.page.marginLeft * kPx) / kPx, (scenePos.y() - top) / kPx));
      return;
    }
  }
}

bool TemplateDesigner::save() {
  // Lay it out once first: a template the engine would refuse is not written.
  QString error;
  // The template is written to text and parsed back just for the check; the result is dropped and
  // the file is still untouched if it fails.
  if (!parseTemplate(serializeTemplate(tpl_), &error)) {
    ui::info(QStringLiteral("模板不能保存：") + error);
    return false;
  }
  if (!saveTemplate(tpl_, file_, &error)) {
    ui::info(error);
    return false;
  }
  setModified(false);
  // Set after setModified, which has just emptied the label. The text stays until the next change.
  status_->setText(QStringLiteral("已保存"));
  return true;
}

// Shows the template as it stands in the designer, unsaved changes included; the file is not
// written.
void TemplateDesigner::previewReport() {
  QString error;
  if (!parseTemplate(serializeTemplate(tpl_), &error)) {
    ui::info(QStringLiteral("模板不能预览：") + error);
    return;
  }
  // Without data each field shows its own name, so the clerk sees where it prints.
  MemoryRowSource names;
  // A sample without rows counts as no sample, and one row of names takes its place.
  if (!sample_ || sample_->rowCount() == 0) {
    QVariantHash row;
    // The template is scanned again because the field list was filled earlier and may lack names
    // typed since. The list then adds the fields that no text uses yet.
    for (const QString& f : fieldsUsed(tpl_)) row.insert(f, f);
    for (int i = 0; i < fields_->count(); ++i) row.insert(fields_->item(i)->text(), fields_->item(i)->text());
    names.addRow(row);
  }
  const RowSource& rows = sample_ && sample_->rowCount() > 0 ? *sample_ : names;
  TFrmPreView* preview = TFrmPreView::instance();
  preview->setReport(prepare(tpl_, rows));
  preview->showPrepared();
}

// The close button, Esc and the window's own close button all end here. Answering no discards the
// changes and closes; answering yes closes only when save succeeds, so a refused template stays
// open for correction.
void TemplateDesigner::reject() {
  if (modified_ && ui::ask(QStringLiteral("模板已修改，是否保存？")) && !save()) return;
  QDialog::reject();
}

void TemplateDesigner::keyPressEvent(QKeyEvent* e) {
  // Keys that a focused box does not use are passed on to the dialog. While one of these boxes has
  // the focus they must not move or delete the object.
  const bool typing = edtText_->hasFocus() || edtName_->hasFocus() || edtPicture_->hasFocus() ||
                      cboFormat_->hasFocus() || spnX_->hasFocus() || spnY_->hasFocus() ||
                      spnW_->hasFocus() || spnH_->hasFocus() || spnFont_->hasFocus() ||
                      spnBandHeight_->hasFocus();
  if (!typing && current()) {
    // The small step equals the half-millimetre grid; anything under half of it would be rounded
    // away in moveSelected.
    const double step = e->modifiers() & Qt::ShiftModifier ? 5 : 0.5;
    switch (e->key()) {
      case Qt::Key_Left: moveSelected({-step, 0}); return;
      case Qt::Key_Right: moveSelected({step, 0}); return;
      case Qt::Key_Up: moveSelected({0, -step}); return;
      case Qt::Key_Down: moveSelected({0, step}); return;
      case Qt::Key_Delete: deleteSelected(); return;
      default: break;
    }
  }
  QDialog::keyPressEvent(e);
}

}  // namespace report
