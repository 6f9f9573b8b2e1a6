#pragma once
// "结算租金水电及收费" of the house window: makes the let house's bill of its billing month with
// the readings the clerk types, then hands over to the payment window.
#include <QString>
#include <functional>

class DataModule;
class QWidget;

// Runs the command on the house with this id; messages and the reading entry go through the
// dialog seam. Leaves the current function code at 14 (the house window) when it ends. busy
// (when given) is told true once the house may be settled and false before the payment window
// opens or the command ends: the house window's panel "费用结算中，请等待......".
void SettleHouseCharges(DataModule& dm, const QString& houseId, const std::function<void(bool)>& busy = {});

// Opens the payment window on the house (its 房号 set to the code); the program sets it once the
// payment window exists. Without it the clerk is told the bill stays open.
void SetPaymentWindowOpener(std::function<void(const QString& houseCode)> opener);

// Opens the payment window on the house; note is told first when there is no payment window.
void OpenPaymentWindow(const QString& houseCode, const QString& note);
