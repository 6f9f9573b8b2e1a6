#pragma once
// Registers the meter-reading windows: the monthly reading (27), the batch reading (9) and the
// two shared-meter lists.
class DataModule;
class Tclass_ctr_form;

void RegisterMeterReadingForms(Tclass_ctr_form& dispatcher, DataModule& dm);

// lodgehome's: the monthly reading (27), the batch reading (9) and the batch notice printing the
// monthly reading opens; lodgehome has no shared meters.
void RegisterHomeMeterReadingForms(Tclass_ctr_form& dispatcher, DataModule& dm);
