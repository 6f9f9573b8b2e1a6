// Forms shown through the class library: a form is opened with ShowFormModal, the test reaches
// it in the scripted handler by objectName, acts on it and closes it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cs_library/csAllClass.h"
#include "platform/db/db.h"
#include "platform/office/opener.h"
#include "platform/office/workbook.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

namespace {

// What a picking form hands back, as forms do through the shared application state.
QString pickedHouse;

// A small picking form: a house code box and an OK button that refuses an empty code.
class PickHouseForm : public QDialog {
 public:
  // The object names are the keys by which the tests find these widgets with findChild, so a
  // rename here must be repeated there. The window title is the designed caption that an empty
  // caption argument leaves in place.
  PickHouseForm() {
    setObjectName(QStringLiteral("frmPickHouse"));
    setWindowTitle(QStringLiteral("选择房屋"));
    auto* layout = new QVBoxLayout(this);
    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("edtCode"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    layout->addWidget(code_);
    layout->addWidget(ok);
    // An empty code shows a message and returns before accept(), so the dialog stays open.
    // Otherwise the code is stored first, and the caller finds pickedHouse filled when the modal
    // call returns.
    connect(ok, &QPushButton::clicked, this, [this] {
      if (code_->text().isEmpty()) {
        ui::info(QStringLiteral("请输入房号！"));
        return;
      }
      pickedHouse = code_->text();
      accept();
    });
  }

 private:
  // Owned by the form as its child widget, so it is not deleted by hand.
  QLineEdit* code_;
};

}  // namespace

TEST(ShowFormModal, ShowsTheFormThroughTheSeamAndFreesIt) {
  ui::ScriptedDialogs dialogs;
  // The variable is global to this file and may still hold the code of an earlier run.
  pickedHouse.clear();
  // QPointer turns null when the dialog is destroyed, which lets the test check the freeing
  // without touching a dead object. The caption is copied inside the handler, because the form is
  // gone afterwards.
  QPointer<QDialog> shown;
  QString caption;
  // The handler takes the place of the modal loop: it gets the form, acts as the user would and
  // returns the dialog's result.
  dialogs.onModal([&](QObject* form) {
    auto* dlg = qobject_cast<QDialog*>(form);
    shown = dlg;
    caption = dlg->windowTitle();
    auto* ok = dlg->findChild<QPushButton*>(QStringLiteral("btnOk"));
    ok->click();  // empty code: refused with a message
    dlg->findChild<QLineEdit*>(QStringLiteral("edtCode"))->setText(QStringLiteral("1#101"));
    ok->click();
    return dlg->result();
  });
  GetAllClass().FormBase.ShowFormModal<PickHouseForm>(QStringLiteral("入住登记"));
  EXPECT_EQ(caption, QStringLiteral("入住登记"));
  EXPECT_EQ(pickedHouse, QStringLiteral("1#101"));
  // The whole list is compared, so the refusal must have been shown once and the second click must
  // have added nothing.
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("请输入房号！")});
  EXPECT_TRUE(shown.isNull()) << "the form was not freed";
  EXPECT_TRUE(dialogs.allAnswersUsed());
}

TEST(ShowFormModal, AnEmptyCaptionKeepsTheDesignedOneAndAnErrorStillFreesTheForm) {
  ui::ScriptedDialogs dialogs;
  QPointer<QDialog> shown;
  QString caption;
  // The return type is spelled out because the body only throws, and the compiler would deduce
  // void.
  dialogs.onModal([&](QObject* form) -> int {
    shown = qobject_cast<QDialog*>(form);
    caption = shown->windowTitle();
    throw std::runtime_error("failed while shown");
  });
  // The error passes through ShowFormModal to the caller, and the form has to be freed on that way
  // out as well.
  EXPECT_THROW(GetAllClass().FormBase.ShowFormModal<PickHouseForm>(QString()), std::runtime_error);
  EXPECT_EQ(caption, QStringLiteral("选择房屋"));
  EXPECT_TRUE(shown.isNull()) << "the form was not freed after the error";
}

TEST(ShowFormModal, AWindowThatIsNoDialogStaysOpenUntilClosed) {
  ui::ScriptedDialogs dialogs;  // no modal loop is expected
  QPointer<QWidget> window;
  // This call hands over a factory instead of a form type. The plain QWidget it makes is shown
  // without a modal loop, so the call returns while the window is still open.
  GetAllClass().FormBase.ShowFormModal(
      [&]() -> QWidget* {
        window = new QWidget;
        window->setWindowTitle(QStringLiteral("房态"));
        return window;
      },
      QStringLiteral("其他"));
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(window->isVisible());
  // The caption passed in is not applied to such a window; it keeps the title set by the factory.
  EXPECT_EQ(window->windowTitle(), QStringLiteral("房态"));
  window->close();
  // Closing only schedules the deletion. No event loop runs here, so the pending deletion is
  // carried out by hand before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST(FillCodeTree, CodeLengthsGiveTheLevels) {
  QTreeWidget tree;
  // A node from before shows that filling clears the tree first.
  tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("old")}));
  const auto row = [](const char* code) {
    return std::pair<QString, QString>(QString::fromLatin1(code), QStringLiteral("n") + QString::fromLatin1(code));
  };
  TclassFormBase& forms = GetAllClass().FormBase;
  // With a top length of 2, code 01 is a root. 0101 and 010101 are each longer than the row before
  // and become its child; 0102 is shorter than 010101 and goes up one level, beside 0101; 02 has
  // the top length and is a root again. Rows must therefore arrive in tree order.
  forms.FillCodeTree(&tree, {row("01"), row("0101"), row("010101"), row("0102"), row("02")}, 2);

  // Each node as caption(children...), in order.
  std::function<QString(QTreeWidgetItem*)> shape = [&](QTreeWidgetItem* node) {
    QString s = node->text(0);
    if (node->childCount() == 0) return s;
    QStringList children;
    for (int i = 0; i < node->childCount(); ++i) children << shape(node->child(i));
    return s + QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
  };
  const auto roots = [&] {
    QStringList out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) out << shape(tree.topLevelItem(i));
    return out.join(QLatin1Char(' '));
  };
  EXPECT_EQ(roots(), QStringLiteral("n01(n0101(n010101),n0102) n02"));

  // A shorter code goes one level up, whatever the difference; a first row of any length and
  // an empty caption are handled like others.
  forms.FillCodeTree(&tree, {row("0101"), row("010101"), row("01010101"), row("0102"), {QStringLiteral("0103"), QString()}}, 2);
  // 0102 is four characters shorter than 01010101 yet rises a single level, so it lands beside
  // 010101. 0103 has the same length as 0102 and becomes its sibling; its empty caption leaves the
  // trailing comma.
  EXPECT_EQ(roots(), QStringLiteral("n0101(n010101(n01010101),n0102,)"));

  // The buildings list: every code "16" at the top length 20 gives a flat list.
  forms.FillCodeTree(&tree, {{QStringLiteral("16"), QStringLiteral("一号楼")}, {QStringLiteral("16"), QStringLiteral("二号楼")}}, 20);
  // Codes never reach length 20 here: the first row is a root whatever its length, and the second,
  // equally long, stays on its level.
  EXPECT_EQ(roots(), QStringLiteral("一号楼 二号楼"));

  forms.FillCodeTree(&tree, {}, 2);
  EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST(FillCodeTree, FillsTheBuildingsFromAQuery) {
  auto db = db::Connection::createInMemory();
  db->execute(QStringLiteral("insert into baseinfo (id, flag, expand4) values (101, 16, '一号楼')"));
  db->execute(QStringLiteral("insert into baseinfo (id, flag, expand4) values (102, 16, '二号楼')"));
  // A row with another flag, which the query's condition has to keep out of the tree.
  db->execute(QStringLiteral("insert into baseinfo (id, flag, expand4) values (103, 2, '张三')"));
  // The query works on the connection held by db, which is declared earlier and so destroyed
  // later.
  db::Query query(db.get());
  query.open(QStringLiteral("select flag,expand4 from baseinfo where flag=16"));
  QTreeWidget tree;
  GetAllClass().FormBase.FillCodeTree(&tree, query, QStringLiteral("flag"), QStringLiteral("expand4"), 20);
  ASSERT_EQ(tree.topLevelItemCount(), 2);
  EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("一号楼"));
  EXPECT_EQ(tree.topLevelItem(1)->text(0), QStringLiteral("二号楼"));
  EXPECT_EQ(tree.topLevelItem(1)->childCount(), 0);
  // Filling reads the query through to its end, so it stands behind the last row afterwards.
  EXPECT_TRUE(query.eof());
}

TEST(GridViewExport, ATableViewExportsItsVisibleColumnsInViewOrder) {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  QStringList opened;
  // Returning true plays a program that opened the file. The lambda refers to a local list, so the
  // opener is cleared again before the test ends.
  office::setFileOpener([&](const QString& p) { opened << p; return true; });
  QStandardItemModel model;
  model.setHorizontalHeaderLabels({QStringLiteral("房号"), QStringLiteral("密码"), QStringLiteral("租金")});
  auto* rent = new QStandardItem;
  // Stored as a double under EditRole, so the export can write a number; the text constructor used
  // for the other cells would make it a string.
  rent->setData(950.0, Qt::EditRole);
  model.appendRow({new QStandardItem(QStringLiteral("2#201")), new QStandardItem(QStringLiteral("x")), rent});
  QTableView view;
  view.setModel(&model);
  view.setColumnHidden(1, true);
  // moveSection counts visual positions, and a hidden column still takes one, so the rent is at 2.
  // After the move the visible order is rent, then house code, with the hidden password left out.
  view.horizontalHeader()->moveSection(2, 0);

  EXPECT_TRUE(GetAllClass().Form.GridToExcel(&view, true));
  office::setFileOpener({});
  QList<office::Sheet> sheets;
  ASSERT_TRUE(office::readXlsx(install.file(QStringLiteral("book1.xlsx")), &sheets));
  EXPECT_EQ(sheets.value(0).rows, (QList<QVariantList>{{QStringLiteral("租金"), QStringLiteral("房号")},
                                                        {950.0, QStringLiteral("2#201")}}));
  EXPECT_EQ(opened.size(), 1);
}
