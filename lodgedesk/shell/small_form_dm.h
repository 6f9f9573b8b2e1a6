#pragma once

class Tclass_ctr_form;

// Registers the password, backup and restore window with the dispatcher over lodgedesk's data
// module DM; before the data module exists the window opens without a database or rights.
void RegisterSmallForm(Tclass_ctr_form& dispatcher);
