#pragma once
// The commands of the house window on its selected house.
class DataModule;
class QString;
class TfrmFw;

// The charge ledger "对帐审核" of one house and tenant over the year up to today, shown modally.
void OpenHouseLedger(const QString& houseCode, const QString& tenant);

// "结算租金水电及收费", check-out, room change and extra fee; then every command below.
void AddBillingCommands(TfrmFw& houses, DataModule& dm);
// "结算租金水电及收费" on the selected house, with the window's busy panel while it runs.
void AddSettleCommand(TfrmFw& houses, DataModule& dm);
// The ledger, contract correction, forced change, booking, deposit offset, tenant edit and
// change of tenant, and the prints of the stay (contract, check-in receipt, deposit note).
void AddHouseCommands(TfrmFw& houses, DataModule& dm);
