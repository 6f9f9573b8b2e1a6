#pragma once
// lodgehome's house windows on its dispatcher: the house window (function 14) with its way to
// the buildings (81), settling ("结算租金水电及收费"), check-in and check-out, and the base-data
// editor for every kind lodgehome keeps (4, 11, 17, 18, 35, 66, 81, 83, 84, 200, 203, 305). The leader's list and the parking-space picker are made
// by the main window and by the forms that pick a space.
#include <functional>

class DataModule;
class QString;
class QWidget;
class TfrmFw;
class TfrmFw1;
class TfrmFw2;
class Tclass_ctr_form;

// prepare (when given) runs on every new house window after its commands are set, so that
// further commands can be supplied through TfrmFw::SetCommand. With a keeper (the main window),
// "批量新增房间" shows one batch window that the keeper owns for the run, so what was typed
// stays between showings; without one, a new window each time.
void RegisterHomeHouseWindows(Tclass_ctr_form& dispatcher, DataModule& dm,
                              std::function<void(TfrmFw&)> prepare = {}, QWidget* keeper = nullptr);

// Opens the window of a function for a window of the run: the function is current while it is
// open (its editing controls carry that code) and the opener's code follows.
void OpenFunction(Tclass_ctr_form& dispatcher, DataModule& dm, int code, const QString& title);

// The employee's home window TfrmFw1 (function 68) with the commands on its selected house,
// restoring 68 after each.
TfrmFw1* MakeEmployeeHomeWindow(Tclass_ctr_form& dispatcher, DataModule& dm);

// The leader's list, its report buttons bound to their functions (13, 115, 119, 10, 201) and
// "查看入住合同" to the check-in correction (26) of the selected house.
TfrmFw2* MakeLeaderHomeWindow(Tclass_ctr_form& dispatcher, DataModule& dm);
