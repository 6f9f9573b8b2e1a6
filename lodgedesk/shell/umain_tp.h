#pragma once
#include <functional>
#include <map>
#include <QDate>
#include <QHash>
#include <QString>
#include <QWidget>
#include <vector>

#include "platform/db/db.h"

class QCalendarWidget;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QDateEdit;
class QTimer;
class QStyledItemDelegate;
class TDM;
class Tclass_ctr_form;
struct HomeCounters;

namespace db {
class TableModel;
}

// The finance home page: a maximised MDI child of the main window with eight tabs (business
// flow, office functions, vacant houses, check-ins and check-outs, arrears, rent due, contract
// expiry, door cards). Each list is filled when its tab is selected.
class TfrmMain_tp : public QWidget {
 public:
  enum Tab { TabFlow, TabOffice, TabVacant, TabInOut, TabArrears, TabRentDue, TabExpiry, TabCard };

  TfrmMain_tp(TDM& dm, Tclass_ctr_form& ctr, QWidget* parent = nullptr);
  // The window a button of the page opens, by the button's caption ("数据清零"); buttons
  // without one say that their function is not available yet.
  void SetOpener(const QString& function, std::function<void()> open);
  ~TfrmMain_tp() override;

  QTabWidget* Pages() const { return pages_; }
  // Selects a tab; the tab's list is filled even when it was already the current tab.
  void SelectTab(int index);
  // Puts the rent-due tab's content in place of its placeholder (the page owns it from then).
  void SetRentDueWidget(QWidget* content);

  // Copies the login's counters and summary into the labels and the memo; the arrears line is
  // computed once, when the counters are first seen, so later calls keep the login's figures.
  void ShowCounters();
  // Computes the counters and the summary again from the data file and shows them.
  void RefreshCounters();
  // Shows or hides and enables or disables the buttons the login decided on.
  void ApplyLoginCommands();

  // Lists of the tabs.
  void FillVacant();
  void FillInOut();
  void QueryCheckins();
  void QueryCheckouts();
  void FillArrears();
  void FillExpiry();

  // Door-card commands of the card tab.
  void CardCheckin();
  void CardPay();
  void CardExtraFees();
  void CardCheckout();

  // Statements of the lists, for a given day.
  static QString ArrearsSql(const QDate& today);
  static QString CheckinsOfMonthSql(const QDate& today);
  static QString CheckoutsOfMonthSql(const QDate& today);
  static QString CheckinsBetweenSql(const QDate& from, const QDate& to);
  static QString CheckoutsBetweenSql(const QDate& from, const QDate& to);

  // The page's datasets.
  db::Query cdsKf, cdsRz, cdsTf, cdsQzbj, cdsStat1, cdsDq;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Column {
    QString field;
    QString caption;
  };
  struct Grid {
    QTableView* view = nullptr;
    db::TableModel* model = nullptr;
    QLabel* footer = nullptr;
    std::vector<Column> columns;
    QString highlight;  // the field drawn in the highlight colours
  };
  QWidget* buildFlowTab();
  QWidget* buildOfficeTab();
  QWidget* buildVacantTab();
  QWidget* buildInOutTab();
  QWidget* buildArrearsTab();
  QWidget* buildExpiryTab();
  QWidget* buildCardTab();
  QWidget* gridPanel(Grid& grid, db::Query& query, const QString& name);
  void showGrid(Grid& grid);
  QPushButton* actionButton(const QString& caption, const QString& action);
  QPushButton* button(const QString& caption, const char* name);
  void tabChanged(int index);
  // Runs a statement into a dataset of the page or the data module; false after showing why.
  bool open(const QString& sql, db::Query& query);
  // The house of a door card: "" when the card was not read or no house matches (then shown).
  bool cardHouse(const QString& columns, QString& card);
  // Opens the window of a command, or says it is not available yet.
  void notAvailable(const QString& function);
  // The deposit slip (or the check-in receipt) of the house's current tenancy.
  void PrintCheckinSlip(const QString& houseId, bool receipt);
  std::map<QString, std::function<void()>> openers_;
  void updateClock();
  void applyFeeCaptions();
  void checkinFooters();

  TDM& dm_;
  Tclass_ctr_form& ctr_;
  QTabWidget* pages_ = nullptr;
  QWidget* rentDue_ = nullptr;
  QLabel* overdue_ = nullptr;
  QLabel* expiring_ = nullptr;
  QLabel* reminders_ = nullptr;
  QLabel* vacant_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QLabel* clock_ = nullptr;
  QTimer* clockTimer_ = nullptr;
  QCalendarWidget* calendar_ = nullptr;
  QDateEdit* rzFrom_ = nullptr;
  QDateEdit* rzTo_ = nullptr;
  QDateEdit* tfFrom_ = nullptr;
  QDateEdit* tfTo_ = nullptr;
  Grid kf_, rz_, tf_, khsj_, qzbj_, dq_;
  QStyledItemDelegate* highlight_ = nullptr;
};
