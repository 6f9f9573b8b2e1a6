#pragma once
// The administrator's home page of lodgehome: daily command buttons with the five alarm
// counters, office commands, and the lists of vacant houses, alarms, this month's check-ins,
// reading reminders, coming rent increases and the listing site of the user's city.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/db/db.h"
#include "platform/db/table_model.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QCalendarWidget;
class THomeDM;
class Tclass_ctr_form;
struct HomeAlarms;

namespace home {

class TfrmMain_tp : public QWidget {
 public:
  enum Tab { TabFlow, TabOffice, TabVacant, TabAlarms, TabCheckins, TabReadings, TabRentChange, TabIncreases,
             TabSite, TabMonitor };

  TfrmMain_tp(THomeDM& dm, Tclass_ctr_form& ctr, QWidget* parent = nullptr);
  ~TfrmMain_tp() override;

  // The window a button opens that is not an action ("房屋信息强行变更", "短信祝福"...);
  // until one is installed the button says that its function is not available yet.
  void SetOpener(const QString& caption, std::function<void()> open);
  // Where tab 8 reads the listing site (chosen at login by the user's city).
  void SetSiteSource(std::function<QString()> site) { site_ = std::move(site); }
  QWidget* Browser() const { return browser_; }

  QTabWidget* Pages() const { return pages_; }
  // Selects a tab and fills it, also when it was already the current tab.
  void SelectTab(int index);
  // Writes the five counters.
  void ShowCounters(const HomeAlarms& alarms);
  // Recomputes the counters from the data file (tab 0).
  void RefreshCounters();
  // Enables the buttons of tab 0 by the operator's rights.
  void ApplyRights();

  // The list of a tab's grid by its object name ("gridKf", "gridQf", "gridDq", "gridKhsj",
  // "gridRz", "gridWcb", "gridWcb1", "gridCb", "gridZjdz").
  QTableView* Grid(const QString& name) const;
  // Fills tab 5: the reminder tables rebuilt in one transaction with the page busy; false after
  // saying what failed (the tables keep their previous rows).
  bool FillReadings();

 private:
  struct GridPart {
    QTableView* view = nullptr;
    db::TableModel* model = nullptr;
    std::unique_ptr<db::Query> query;
    QLabel* footer = nullptr;
    QStringList fields;
  };
  QWidget* buildFlowTab();
  QWidget* buildOfficeTab();
  QWidget* buildAlarmsTab();
  QWidget* buildReadingsTab();
  QWidget* buildIncreasesTab();
  QWidget* buildSiteTab();
  // exportMenu: "alarms" (both alarm lists) or "readings" (the reading list); empty for none.
  QWidget* grid(const QString& name, std::vector<db::TableModel::Column> columns, const QString& exportMenu = {});
  QPushButton* actionButton(const QString& caption, const QString& action);
  QPushButton* openerButton(const QString& caption, const char* name);
  // Opens a list into a grid; a failure is shown and the grid keeps its rows.
  void fill(const QString& name, const QString& sql);
  void tabChanged(int index);
  void exportGrid(const QString& name);
  void applyCaptions();

  THomeDM& dm_;
  Tclass_ctr_form& ctr_;
  QTabWidget* pages_ = nullptr;
  std::map<QString, GridPart> grids_;
  std::map<QString, std::function<void()>> openers_;
  std::map<QString, QPushButton*> buttons_;
  QLabel* counters_[5] = {};
  QLabel* clock_ = nullptr;
  QCalendarWidget* calendar_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* busy_ = nullptr;
  QWidget* browser_ = nullptr;
  std::function<QString()> site_;
};

class HomeShell;

// Makes the home window of the administrator role this page, with its openers and its listing
// site from the online session (may be null); the other roles go to the factory installed before.
void InstallAdministratorHome(HomeShell& shell, THomeDM& dm, const std::function<QString()>& site);

// The browser of the listing-site tab: a note line ("lblBrowserNote", hidden while empty) over
// Qt WebEngine's view ("WebView"). As root there is no view, only the note: the engine's sandbox
// does not run as root, and the page is not shown without it.
QWidget* CreateBrowser(QWidget* parent);
// Loads an http or https page into a browser made by CreateBrowser; any other address leaves
// the page empty and the note says why.
void BrowserLoad(QWidget* browser, const QString& url);
// The note a browser made by CreateBrowser shows; empty when none.
QString BrowserNote(QWidget* browser);
// Whether this process may show web pages (not as root).
bool WebViewAllowed();
// Before QApplication: WebEngine shares OpenGL contexts.
void SetUpWebEngine();

}  // namespace home
