#pragma once
// Registers the analysis and chart windows under their codes (the dashboard's analysis buttons
// and the main window's analysis drop-down open them by code).
class DataModule;
class Tclass_ctr_form;

void RegisterAnalysisForms(Tclass_ctr_form& dispatcher, DataModule& dm);
