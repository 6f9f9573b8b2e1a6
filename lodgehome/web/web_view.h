#pragma once

class QUrl;
class QWidget;

// The web-view module: Qt WebEngine's view, loaded when the listing-site tab first needs it, so
// that starting the program does not load Qt WebEngine. These are all the two sides share.
namespace home::web {

// A new view under parent.
using CreateView = QWidget* (*)(QWidget* parent);
// Loads the address into a view made by CreateView; an empty address empties the page.
using LoadView = void (*)(QWidget* view, const QUrl& address);

inline constexpr const char* kModule = "lodgehome_web";
inline constexpr const char* kCreateView = "lodge_web_create_view";
inline constexpr const char* kLoadView = "lodge_web_load_view";

}  // namespace home::web
