// Every window lodgehome's dispatcher opens, as the administrator meets it on a small installation
// and a 1366x768 screen: the window fits the screen, no caption of a label or button is cut off
// and none is left in English.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <map>
#include <algorithm>

#include "common/engine/settings.h"
#include "common/billing/checkin/urz_ui.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/shell/home_shell_ui.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "platform/report/default_templates.h"
#include "platform/ui/qt_dialogs.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_data.h"
#include "support/test_support.h"
#include "support/window_support.h"

namespace {

using testdata::u;

// What a landlord would stumble on in one shown window: captions cut off or in English.
QStringList CaptionFaults(QWidget* window) {
  static const QRegularExpression english(QStringLiteral("^[A-Za-z][A-Za-z .&]+$"));
  QStringList faults;
  auto check = [&](QWidget* w, const QString& text, int needed) {
    if (!w->isVisible() || text.isEmpty()) return;
    const QString name = w->objectName() + QLatin1Char('/') + text;
    if (english.match(text).hasMatch()) faults << QStringLiteral("English: ") + name;
    if (needed > w->width()) faults << QStringLiteral("cut off (%1 of %2): ").arg(w->width()).arg(needed) + name;
  };
  for (QLabel* l : window->findChildren<QLabel*>()) {
    if (l->wordWrap() || !l->pixmap().isNull() || l->textFormat() == Qt::RichText) continue;
    int widest = 0;
    for (const QString& line : l->text().split(QLatin1Char('\n')))
      widest = std::max(widest, l->fontMetrics().horizontalAdvance(line));
    check(l, l->text(), widest + l->margin() * 2 + std::max(l->indent(), 0));
  }
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QRadioButton*>(b)) continue;
    const QString text = b->text().remove(QLatin1Char('&'));
    check(b, text, b->fontMetrics().horizontalAdvance(text) + 4);
  }
  for (QGroupBox* g : window->findChildren<QGroupBox*>()) check(g, g->title(), 0);
  return faults;
}

// The object names of the shown controls as Tab and Enter reach them from the window's start.
QStringList FocusOrder(QWidget* window) {
  QStringList order;
  for (QWidget* n = window->nextInFocusChain(); n != window; n = n->nextInFocusChain())
    if (n->isVisible() && n->isEnabled() && (n->focusPolicy() & Qt::TabFocus) && !n->focusProxy())
      order << n->objectName();
  return order;
}

// The heading of a grid's column, or what is missing.
QString ColumnCaption(QWidget* window, const char* grid, int column) {
  auto* view = window->findChild<QTableView*>(QLatin1String(grid));
  if (!view || !view->model()) return QStringLiteral("no grid ") + QLatin1String(grid);
  return view->model()->headerData(column, Qt::Horizontal).toString();
}

// A small installation: the settings row and administrator of a new data file, a building with
// a let house and a vacant one, a parking space and the let house's open bill.
struct HomeWindows : ::testing::Test {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  Tclass_ctr_form ctr;
  std::unique_ptr<THomeDM> dm;
  std::unique_ptr<home::HomeShell> shell;

  void SetUp() override {
    {
      QString error;
      auto file = db::Connection::openOrCreate(AppDir() + QStringLiteral("fw.mdb"), &error);
      ASSERT_TRUE(file) << error.toStdString();
      ASSERT_TRUE(db::writeStarterData(file->handle(), &error)) << error.toStdString();
      testdata::addBuilding(*file);
      testdata::House h;
      h.state = testdata::HouseState::Let;
      const qlonglong let = testdata::addHouse(*file, h, {{"expand30", u("天河管理处")}});
      h.state = testdata::HouseState::Vacant;
      h.room = QStringLiteral("102");
      testdata::addHouse(*file, h, {{"expand30", u("天河管理处")}});
      testdata::insertRow(*file, "fw_cw", {{"code", QStringLiteral("P1")}, {"expand10", false}});
      testdata::insertRow(*file, "cb", {{"fw_id", let}, {"fw_code", QStringLiteral("A#101")}, {"thismonth", "202405"},
                                        {"isover", false}, {"istrue", true}, {"ysje", 800}, {"fwzj", 800}});
    }
    report::installDefaultTemplates();
    InstallDefaultFieldNames(AppDir());
    dm = std::make_unique<THomeDM>();
    dm->state.Product = ProductKind::Home;
    shell = std::make_unique<home::HomeShell>(*dm, ctr);
    home::TLoadForm login(*dm, shell->loginHooks());
    login.findChild<QLineEdit*>("code9")->setText(QStringLiteral("system"));
    login.findChild<QRadioButton*>("RzRadioGroup1_1")->setChecked(true);
    login.findChild<QPushButton*>("btnLogin")->click();
    ASSERT_EQ(login.result(), QDialog::Accepted) << dialogs.lastMessage().toStdString();
  }
};

TEST_F(HomeWindows, EveryWindowFitsTheScreenWithItsCaptionsWholeAndInChinese) {
  const QRect screen(0, 0, 1366, 768);
  // Columns lodgehome captions its own way: the tenancy's glc holds the office, not a building.
  struct Heading {
    const char* grid;
    int column;
    const char* caption;
  };
  const std::map<int, Heading> headings = {{1, {"cxGridEmpType", 0, "管理处"}}};
  const std::vector<int> codes = ctr.FormCodes();
  ASSERT_FALSE(codes.empty());
  for (int code : codes) {
    SCOPED_TRACE(code);
    QString title;
    dialogs.onModal([&](QObject* form) {
      auto* w = qobject_cast<QWidget*>(form);
      EXPECT_NE(w, nullptr);
      if (!w) return 0;
      // Placed as the program places a window on a screen of 1366x768, title bar and frame
      // included: shrunk to the screen, but never below what its layout needs.
      ui::placeOnScreen(w, screen);
      w->show();
      QApplication::processEvents();
      title = w->windowTitle().isEmpty() ? w->objectName() : w->windowTitle();
      EXPECT_TRUE(screen.contains(QRect(w->pos(), w->size() + ui::kFrameAllowance)))
          << title.toStdString() << " " << w->width() << "x" << w->height();
      EXPECT_EQ(CaptionFaults(w), QStringList()) << title.toStdString();
      EXPECT_EQ(testsupport::unreachableButtons(w), QStringList()) << title.toStdString();
      if (const auto h = headings.find(code); h != headings.end())
        EXPECT_EQ(ColumnCaption(w, h->second.grid, h->second.column), u(h->second.caption)) << title.toStdString();
      testsupport::screenshot(w, QStringLiteral("home_window_%1").arg(code));
      // The modal loop hides the window before it is freed.
      w->hide();
      return 0;
    });
    dialogs.clear();
    ctr.OpenForm(code, QString());
    EXPECT_TRUE(dialogs.allAnswersUsed()) << "no window for code " << code;
  }
}

// The check-in as Tab and Enter walk it: every box the landlord fills comes before 确定, so that
// Enter from box to box never saves a half-filled form, and the co-tenants and parking spaces come
// between the readings and the first charges, where they stand.
TEST_F(HomeWindows, EnterWalksTheCheckInBoxByBoxBeforeItReachesOk) {
  dm->state.CurHouseId = dm->connection()->scalar("select id from baseinfo where flag=4 and expand10=false").toString();
  TfrmRz w(*dm);
  w.show();
  QApplication::processEvents();
  const QStringList order = FocusOrder(&w);
  const auto at = [&](const char* name) { return order.indexOf(QLatin1String(name)); };
  ASSERT_GE(at("BitBtn2"), 0) << order.join(' ').toStdString();
  for (const char* box : {"edt_mq", "edt_jznum", "btnSpace1", "btnSpace2", "edt_rzds", "edt_yjfy", "edt_hj", "edt_memo"}) {
    EXPECT_GE(at(box), 0) << box << ": " << order.join(' ').toStdString();
    EXPECT_LT(at(box), at("BitBtn2")) << box << ": " << order.join(' ').toStdString();
  }
  EXPECT_EQ(at("edt_jznum"), at("edt_mq") + 1);
  EXPECT_LT(at("btnSpace2"), at("edt_rzds"));
  EXPECT_EQ(at("edt_yjfy"), at("edt_yj2") + 1);
  w.hide();
}

// Starting an edit puts the cursor in the first box the landlord types in, not on a button, a
// tab or the query box above the list; 单个抄表 then walks each meter's previous and present
// reading before the next meter's.
TEST_F(HomeWindows, StartingAnEditPutsTheCursorInItsFirstBox) {
  struct Case {
    int code;
    const char* button;
    const char* firstBox;
  };
  const Case cases[] = {{14, "btnAdd", "edt_code"},        // 新增房间
                        {13, "btnAdd", "name2"},           // 客户资料: 新增
                        {26, "btnEdit", "edt_startdate"},  // 入住纠正: house and tenant are picked
                        {27, "btnAdd", "edt_fw_code"},     // 单个抄表
                        {28, "btnEdit", "edt_fwzj"}};      // 租户交钱: the rent first
  QStringList order;  // the reading window's
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    QString focused;
    dialogs.onModal([&](QObject* form) {
      auto* w = qobject_cast<QWidget*>(form);
      w->show();
      QApplication::processEvents();
      testsupport::click(w, c.button);
      QApplication::processEvents();
      focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
      if (c.code == 27) order = FocusOrder(w);
      if (auto* cancel = w->findChild<QPushButton*>(QStringLiteral("btnCancel")); cancel && cancel->isEnabled())
        cancel->click();
      w->hide();
      return 0;
    });
    ctr.OpenForm(c.code, QString());
    EXPECT_EQ(focused, QLatin1String(c.firstBox));
  }
  const QStringList meters = {"edt_uprs", "edt_rs", "edt_upls", "edt_ls", "edt_upydl", "edt_df", "edt_upmqyl", "edt_mq"};
  for (int i = 1; i < meters.size(); ++i)
    EXPECT_LT(order.indexOf(meters[i - 1]), order.indexOf(meters[i])) << order.join(' ').toStdString();
  EXPECT_LT(order.indexOf("edt_fw_code"), order.indexOf("edt_uprs"));
  EXPECT_GE(order.indexOf("edt_fw_code"), 0);
}

}  // namespace
