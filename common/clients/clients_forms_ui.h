#pragma once
class DataModule;
class Tclass_ctr_form;

// Registers the client windows with the dispatcher: 13 the client window, 1 the check-in
// information query.
void RegisterClientForms(Tclass_ctr_form& dispatcher, DataModule& dm);
