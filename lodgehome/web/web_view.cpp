/*
 * Exports the two C functions whose names web_view.h lists: one creates a Qt WebEngine view, one
 * loads or empties it.
 */
#include "lodgehome/web/web_view.h"

#include <QUrl>
#include <QWebEngineView>

extern "C" Q_DECL_EXPORT QWidget* lodge_web_create_view(QWidget* parent) { return new QWebEngineView(parent); }

extern "C" Q_DECL_EXPORT void lodge_web_load_view(QWidget* view, const QUrl& address) {
  auto* web = qobject_cast<QWebEngineView*>(view);
  if (!web) return;
  if (address.isEmpty())
    web->setHtml(QString());
  else
    web->load(address);
}
