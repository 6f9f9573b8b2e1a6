#pragma once
// The commands of the house window on its selected house.
class DataModule;
class TfrmFw;

// "结算租金水电及收费", check-out, room change and extra fee; then every command below.
void AddBillingCommands(TfrmFw& houses, DataModule& dm);
// The ledger, contract correction, forced change, booking, deposit offset, tenant edit and
// change of tenant, and the prints of the stay (contract, check-in receipt, deposit note).
void AddHouseCommands(TfrmFw& houses, DataModule& dm);
