#pragma once
// The house window "房屋信息": the list of houses with its filters and colours, and the
// editing of house rows. Its tabs run down the left edge: 列表 (list and edit panel), 图形,
// 客户 (houses by tenant with a small edit panel) and, in card mode, 发卡.
#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>
#include <vector>

#include "common/houses/house_records.h"
#include "platform/db/db.h"

class DataModule;
class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class Tclass_ctr_form;
class WidgetEditForm;
class FwExtraTabs;

namespace houses {
class HouseGridModel;
class SearchDropDown;
}

class TfrmFw : public QDialog {
 public:
  explicit TfrmFw(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmFw() override;

  // The function code the window's editing controls carry (14, or 68 without listing fields);
  // a command that opens a window under another code puts this one back afterwards.
  int WindowCode() const { return code_; }
  bool WithoutListing() const { return employee_; }
  // The employee window's right-click menu: command name and caption, in order (an empty name
  // is a separator; "N5" is the leaving mark).
  static const std::vector<std::pair<const char*, const char*>>& EmployeeMenuItems();
  // lodgehome's house window: the menu buttons along the bottom (object name, caption) and the
  // items of each (command name and caption, in order; "N1".."N5" are the window's own).
  struct MenuButton {
    const char* name;
    const char* caption;
    std::vector<std::pair<const char*, const char*>> items;
  };
  static const std::vector<MenuButton>& HomeMenuButtons();

  // The panel "费用结算中，请等待......" over the window while a settlement runs.
  void ShowBusy(bool busy);

  // The window's house rows; the edit panels show its current row.
  db::Query cdsFw;

  // Puts a house code into the 房号 search box; set before showing, the list opens filtered by it.
  void SetCodeFilter(const QString& code);

  // The filters.
  void QueryShow();     // "查询显示"
  void ShowAll();       // "全部数据"
  void ShowVacant();    // "闲置房"
  void ShowDue();       // "应收房"
  void ShowLet();       // "已住房" (lodgehome)
  // The current tenancies of the list's lookup columns, read again.
  void OpenCurrentStays();

  // List tab.
  void AddHouse();      // "新增房间"
  void EditHouse();     // "编辑"
  void SaveHouse();     // "保存"
  void CancelEdit();    // "取消"
  void DeleteHouse();   // "删除"
  // 客户 tab.
  void EditHouse2();
  void SaveHouse2();
  void CancelEdit2();
  void DeleteHouse2();

  // Context menu of the list.
  void ReviewHouse();
  void CancelReviewHouse();
  void ExportToExcel();
  void ChooseColumns();
  void ToggleLeaving();
  void OpenPictures();

  // A command on the selected house that another part of the program supplies (by the button's
  // object name); until then its button says that it is not available yet.
  void SetCommand(const QString& buttonName, std::function<void()> command);
  // The buttons of the commands on the selected house, by object name and caption.
  static const std::vector<std::pair<const char*, const char*>>& CommandButtons();
  // The context menu's commands on the selected house: command name and caption.
  static const std::vector<std::pair<const char*, const char*>>& CommandMenuItems();
  // Runs a command by name and shows the list again; says "not available" for one not supplied.
  void RunCommand(const QString& buttonName, const QString& title);

  // The selected house's tenant and payment type, for the commands on it.
  QString SelectedTenant() const;
  QString SelectedPaymentType() const;

  // The building graphic, tenant tree and door cards.
  FwExtraTabs& tabs() const { return *tabs_; }
  // Opens the house rows of a query in the list, or shows rows loaded into cdsFw by others.
  void reopenSql(const QString& sql) { reopen(sql); }
  void listReopened() { listChanged(); }
  // The 内部编码 search box ("刷卡" puts the card's number there).
  void setInnerFilter(const QString& text);

 protected:
  // WithoutListing: lodgehome's employee window (TfrmFw1, function 68): no web-listing fields,
  // its commands in the list's right-click menu.
  enum class Variant { Standard, WithoutListing };
  TfrmFw(DataModule& dm, QWidget* parent, Variant variant);
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Binding {
    QString field;
    QLineEdit* edit;
    bool numeric;
    bool whole = false;  // whole units (extra units, minimum usage): a fraction is refused
  };
  struct ComboBinding {
    QString field;
    QComboBox* box;
  };
  QGroupBox* buildListingGroup(QWidget* parent);
  void buildListTab(QWidget* page);
  void buildClientTab(QWidget* page);
  QGroupBox* buildEditPanel(QWidget* parent);
  void applySwitches();
  void setCaptionsFromSettings();
  void reopen(const QString& sql);
  void listChanged();
  void rowChanged();
  void fillBaseLists();  // buildings and house types
  void pull();
  void push();
  // False (the box named, the cursor in it) when a number box of the panel holds no number.
  bool numbersRead();
  void fieldLeft(const Binding& b);
  void buildingLeft();
  void deviceTicked(int index, bool ticked);
  void applyHiddenColumns();
  void updateFooter();
  bool editing() const;
  // lodgehome's house window (function 14): the web-listing fields and the menu buttons.
  bool listing() const { return home_ && !employee_; }
  void selectRow(int row);
  void afterSave(qlonglong id);
  QPushButton* button(const QString& caption, const char* name, QWidget* parent, bool tagged = true);
  // An item of a menu: one of the window's own commands ("N1".."N5") or a command on the house.
  QAction* addMenuItem(QMenu* menu, const char* name, const char* caption);
  QHBoxLayout* buildMenuButtons(QWidget* page);
  void placeBusy();

  DataModule& dm_;
  std::unique_ptr<WidgetEditForm> form_;
  houses::EditMemory memory_;
  std::unique_ptr<houses::HouseGridModel> model_;
  std::unique_ptr<houses::HouseGridModel> clientModel_;
  QHash<QString, std::function<void()>> commands_;
  std::vector<Binding> bindings_;
  std::vector<ComboBinding> combos_;  // the listing's drop-downs (lodgehome)
  QPlainTextEdit* memBody_ = nullptr;  // 房源推广详细说明 (lodgehome)
  bool home_ = false;
  bool employee_ = false;
  int code_ = houses::kHouseWindowCode;
  std::vector<int> designHidden_;
  QStringList houseCodes_, clientNames_;
  bool shown_ = false;
  bool pulling_ = false;
  int restoreCode_ = 0;

  QTabWidget* pages_;
  QTableView* tvFw_;
  QTableView* tvClient_;
  QLabel* footer_;
  QLineEdit *edtCode_, *edtInner_, *edtClient_;
  houses::SearchDropDown *lstCodes_, *lstClients_;
  QGroupBox* grpEdit_;
  QComboBox *cmbBuilding_, *cmbHouseType_;
  QLineEdit* edtHouseCode_;
  QPlainTextEdit* memDetails_;
  std::vector<QCheckBox*> devices_;
  // Label and box of a field, and the fields of a group that the switches show or hide.
  QHash<QString, QLabel*> labels_;
  QHash<QString, QList<QWidget*>> groups_;
  QGroupBox* grpDevices_;
  QLineEdit* edtDxze2_;
  QPlainTextEdit* memDetails2_;
  QMenu* popup_ = nullptr;
  QLabel* busy_ = nullptr;
  FwExtraTabs* tabs_;
};

// Function 14 "房屋信息" opens the house window; prepare (when given) runs on every new window, to
// supply the commands on the selected house that other parts of the program own.
void RegisterHouseWindow(Tclass_ctr_form& dispatcher, DataModule& dm,
                         std::function<void(TfrmFw&)> prepare = {});
