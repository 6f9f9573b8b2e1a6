/*
 * Switches a window's controls under the current function code, and ignores focus requests for
 * anything that is no widget.
 */
#include "common/houses/edit_form_ui.h"

#include <QWidget>

#include "common/engine/dm_api.h"
#include "common/engine/widget_controls_ui.h"

void WidgetEditForm::ToggleEditControls(bool onlyTagged) {
  ::ToggleEditControls(form_, onlyTagged, dm_.appState().CurrentFunctionCode);
}

void WidgetEditForm::FocusControl(QObject* control) {
  if (auto* w = qobject_cast<QWidget*>(control)) w->setFocus();
}
