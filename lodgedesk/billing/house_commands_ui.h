#pragma once
// The billing commands of the house window on its selected house.
class DataModule;
class TfrmFw;

// "结算租金水电及收费": settles the selected house's month.
void AddBillingCommands(TfrmFw& houses, DataModule& dm);
