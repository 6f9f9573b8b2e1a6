#pragma once
// The generic base-data editor: one modal window over the kind of record that the current
// function code chooses (bookings, other income, client events, operators, house types,
// buildings, expense types, expenses, other-income, charge and tenant types).
#include <QDate>
#include <QDialog>
#include <map>
#include <memory>

#include "lodgedesk/houses/baseinfo_commands.h"
#include "lodgedesk/houses/edit_form_ui.h"

class BaseinfoPage;
class DataModule;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class Tclass_ctr_form;
namespace db {
class Query;
}

class TfrmBaseinfo : public QDialog {
 public:
  explicit TfrmBaseinfo(DataModule& dm, QWidget* parent = nullptr);
  // Gives the function code back to the one before the dispatch.
  ~TfrmBaseinfo() override;

  BaseinfoPage* Page(int code) const;
  BaseinfoPage* CurrentPage() const;
  // The booking page's quick-find preset by an opener (the house window's and the dashboard's
  // deposit offset): house code, booker and start date survive the show.
  void PresetBookingSearch(const QString& houseCode, const QString& booker, const QDate& from);
  // The hidden document-number edit that the ledger's drill-down fills (with OpenByDocNo).
  QLineEdit* DocumentNumberEdit() const { return edt_dh_; }

  // Commands, as the buttons and the popup menu run them.
  void menuAddClick();
  void menuEditClick();
  void menuDelClick();
  void Excel1Click();
  void btnSaveClick();
  void btnCancelClick();
  void Refresh();
  void RunQuery();          // "查询显示" of the booking, income and expense pages
  void PickHouseClick();    // "选"
  void BitBtn7Click();      // deposit offset
  void PrintClick();        // the kind's printed document
  void ReviewClick(bool review);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void buildBookingPage(BaseinfoPage* page);
  void buildQueryPage(BaseinfoPage* page, const char* textCaption);
  void afterCommand();
  db::Query& dataset() const;
  int code() const;

  DataModule& dm_;
  WidgetEditForm editForm_;
  BaseinfoCommands commands_;
  QStackedWidget* pages_ = nullptr;
  std::map<int, BaseinfoPage*> byCode_;
  QMenu* popup_ = nullptr;
  QPushButton* btnAdd_ = nullptr;
  QLineEdit* edt_dh_ = nullptr;
  // Query boxes by kind: the typed text (house code, booker, expense title) and the dates.
  struct QueryBox {
    QLineEdit* text = nullptr;
    QLineEdit* booker = nullptr;
    QDateEdit* from = nullptr;
    QDateEdit* to = nullptr;
  };
  std::map<int, QueryBox> queries_;
  bool bookingPreset_ = false;
  bool shown_ = false;
  std::unique_ptr<db::Query> printRows_;
};

// Registers the editor with the dispatcher for every code it serves.
void RegisterBaseinfoForm(Tclass_ctr_form& dispatcher, DataModule& dm);
