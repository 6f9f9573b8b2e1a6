/*
 * Fills the rent-due tab from three let houses and follows the text-message reminder from the
 * ticked rows to the gateway. Houses are split between the unread and the read grid, and sending
 * reports through a dialog and a log box.
 */
#include "lodgedesk/shell/rentdue_tab.h"

#include <QLineEdit>

#include "u_dx_support.h"

using dxtest::u;

namespace {

struct RentDuePage : dxtest::WindowFixture {
  // Adds a house and its tenant as a pair: bm_id points to the tenant's id, and the house gets 100
  // + id, so let(2, ...) writes house 102 and tenant 2.
  void let(int id, const char* code, const char* tenant, const char* phone) {
    insert("baseinfo", {{"id", 100 + id}, {"flag", 4}, {"code", code}, {"expand5", "1500"}, {"expand10", true},
                        {"zjyxq", QDate(2026, 3, 10)}, {"zjyxq_ys", QDate(2026, 3, 1)}, {"bm_id", id}});
    insert("client_into", {{"id", id}, {"fw_code", code}, {"zkhname", u(tenant)}, {"lxdh", phone},
                           {"istrue", true}, {"jfdate", 0}});
  }
};

TEST_F(RentDuePage, ListsTheDueHousesAndRemindsTheTickedTenants) {
  let(1, "H1", "甲", "1391");
  let(2, "H2", "乙", "");
  let(3, "H3", "丙", "1393");
  // This reading for month 202603 moves H3 to the read grid, leaving H1 and H2 unread.
  insert("cb", {{"id", 9}, {"fw_code", "H3"}, {"lxr", u("丙")}, {"thismonth", "202603"}, {"istrue", true}});
  RentDueTab tab;
  tab.FillRentDueList(0);
  EXPECT_EQ(tab.unreadGrid()->model()->rowCount(), 2);
  EXPECT_EQ(tab.readGrid()->model()->rowCount(), 1);

  // With the account boxes still empty the press ends in a message before anything is sent.
  click(&tab, "btnSms");
  EXPECT_EQ(dialogs.lastMessage(), u("请输入企业编号！"));
  child<QLineEdit>(&tab, "edtCheck")->setText("1");
  child<QLineEdit>(&tab, "Edit1")->setText("a");
  child<QLineEdit>(&tab, "Edit2")->setText("p");
  tick(&tab, "gridUnread", "H1", 1);
  tick(&tab, "gridUnread", "H2", 1);
  click(&tab, "btnSms");
  EXPECT_EQ(dialogs.lastMessage(), u("未抄表数据短信,群发通知缴费发送完毕！"));
  // Both rows were ticked, but H2 has no phone number: it is skipped and logged, and the run still
  // finishes for H1.
  EXPECT_EQ(gateway.phones(), QStringList{"1391"});
  EXPECT_EQ(child<QPlainTextEdit>(&tab, "memoLog")->toPlainText(), u("房号：H2联系电话为空，不发送"));
}

}  // namespace
