#include "platform/ui/qt_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace ui {

void QtDialogs::message(const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

bool QtDialogs::question(const QString& caption, const QString& text, bool defaultNo) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton,
                  QApplication::activeWindow());
  QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
  box.setDefaultButton(defaultNo ? no : yes);
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

std::optional<QString> QtDialogs::input(const QString& caption, const QString& prompt,
                                        const QString& value) {
  bool ok = false;
  const QString v = QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                                          QLineEdit::Normal, value, &ok);
  if (!ok) return std::nullopt;
  return v;
}

QString QtDialogs::openFile(const QString& caption, const QString& dir, const QString& filter) {
  return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString QtDialogs::saveFile(const QString& caption, const QString& path, const QString& filter) {
  // Replacing an existing file is confirmed by the callers that need it.
  return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, path, filter, nullptr,
                                      QFileDialog::DontConfirmOverwrite);
}

namespace {

// The size a window may have on the available part of a screen: room for the title bar and the
// frame that the desktop adds around it.
QSize roomOn(const QRect& available) { return (available.size() - kFrameAllowance).expandedTo(QSize(100, 100)); }

// A minimum or fixed size that the screen cannot hold is lowered to the room there is, never
// below what the window's layout needs.
void boundSizeLimits(QWidget* window, const QSize& room) {
  const QSize least = window->layout() ? window->layout()->totalMinimumSize() : QSize(0, 0);
  const QSize minimum = window->minimumSize().boundedTo(room.expandedTo(least));
  if (minimum != window->minimumSize()) window->setMinimumSize(minimum);
  const QSize maximum = window->maximumSize();
  if (maximum.width() < QWIDGETSIZE_MAX || maximum.height() < QWIDGETSIZE_MAX)
    window->setMaximumSize(maximum.boundedTo(room).expandedTo(minimum));
}

}  // namespace

void placeOnScreen(QWidget* window, const QRect& available) {
  // A window that chose its size keeps it; one that did not gets the size its layout asks for.
  if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
  const QSize room = roomOn(available);
  boundSizeLimits(window, room);
  QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
  if (const QSize least = window->minimumSizeHint(); least.isValid())
    size = size.expandedTo(least.boundedTo(room));
  window->resize(size);
  QRect r(QPoint(), size + kFrameAllowance);
  r.moveCenter(available.center());
  r.moveTop(qMax(r.top(), available.top()));
  r.moveLeft(qMax(r.left(), available.left()));
  window->move(r.topLeft());
}

void fitMainWindow(QWidget* window, const QRect& available) {
  const QSize room = roomOn(available);
  boundSizeLimits(window, room);
  window->resize(room);
  window->move(available.topLeft());
}

void showMainWindow(QWidget* window) {
  if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
    fitMainWindow(window, screen->availableGeometry());
  window->showMaximized();
}

int QtDialogs::showModal(QObject* form) {
  auto* dialog = qobject_cast<QDialog*>(form);
  if (!dialog) return 0;
  QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
  if (screen) placeOnScreen(dialog, screen->availableGeometry());
  return dialog->exec();
}

void installQtDialogs() {
  static QtDialogs dialogs;
  setBackend(&dialogs);
}

}  // namespace ui
