#include <QDialog>
#include <QTreeWidget>
#include <memory>

#include "cs_library/csFormBase.h"
#include "cs_library/csRestrictBase.h"
#include "platform/ui/dialogs.h"

void TclassFormBase::FillCodeTree(QTreeWidget* tree, const QList<std::pair<QString, QString>>& rows,
                                  int topLength) {
  tree->clear();
  if (rows.isEmpty()) return;
  int previousLength = gbkLength(rows.first().first);
  QTreeWidgetItem* previous = nullptr;
  for (const auto& [code, caption] : rows) {
    const int length = gbkLength(code);
    QTreeWidgetItem* parent = nullptr;  // nullptr: a root node
    if (length == topLength) {
      parent = nullptr;
    } else if (length > previousLength) {
      parent = previous;
    } else if (length == previousLength) {
      parent = previous ? previous->parent() : nullptr;
    } else {
      // Shorter: one level up, whatever the difference in length.
      QTreeWidgetItem* up = previous ? previous->parent() : nullptr;
      parent = up ? up->parent() : nullptr;
    }
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, caption);
    previous = node;
    previousLength = length;
  }
}

void TclassFormBase::ShowFormModal(const std::function<QWidget*()>& create, const QString& caption) {
  QWidget* form = create();
  if (!form) return;
  if (auto* dialog = qobject_cast<QDialog*>(form)) {
    // Freed when the modal loop ends, also when it ends by an error.
    std::unique_ptr<QDialog> owner(dialog);
    if (!caption.isEmpty()) dialog->setWindowTitle(caption);
    ui::showModal(dialog);
    return;
  }
  // A window that is not a dialog stays open beside the others until the user closes it.
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->show();
}
