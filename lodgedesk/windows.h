#pragma once
// The windows of lodgedesk by function code, as the dispatcher opens them: the program registers
// them at start, and the window benchmark opens every one of them.
class TDM;
class Tclass_ctr_form;
struct FunctionState;

void RegisterWindows(Tclass_ctr_form& ctr, TDM& dataModule, FunctionState* functions);
