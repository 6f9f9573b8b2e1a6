#pragma once
// The generic base-data editor: one modal window over the kind of record that the current
// function code chooses (bookings, other income, client events, operators, house types,
// buildings, expense types, expenses, other-income, charge and tenant types).
#include <QDate>
#include <QDialog>
#include <map>
#include <memory>

#include "common/houses/baseinfo_editor_ui.h"

class BaseinfoPage;
class DataModule;
class QDateEdit;
class QLineEdit;
class Tclass_ctr_form;
namespace db {
class Query;
}

class TfrmBaseinfo : public BaseinfoEditor {
 public:
  explicit TfrmBaseinfo(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmBaseinfo() override;

  // The booking page's quick-find preset by an opener (the house window's and the dashboard's
  // deposit offset): house code, booker and start date survive the show.
  void PresetBookingSearch(const QString& houseCode, const QString& booker, const QDate& from);
  // The hidden document-number edit that the ledger's drill-down fills (with OpenByDocNo).
  QLineEdit* DocumentNumberEdit() const { return edt_dh_; }

  void Refresh() override;
  void RunQuery();     // "查询显示" of the booking, income and expense pages
  void BitBtn7Click(); // deposit offset
  void PrintClick();   // the kind's printed document
  void ReviewClick(bool review);

 protected:
  void FormShow() override;

 private:
  void buildBookingPage(BaseinfoPage* page);
  void buildQueryPage(BaseinfoPage* page, const char* textCaption);
  void buildHomeButtons(BaseinfoPage* page);
  bool home_ = false;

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
  std::unique_ptr<db::Query> printRows_;
};

// Registers the editor with the dispatcher for every code it serves.
void RegisterBaseinfoForm(Tclass_ctr_form& dispatcher, DataModule& dm);
