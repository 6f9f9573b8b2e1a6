#pragma once
#include <QList>
#include <QString>
#include <functional>
#include <utility>

class QTreeWidget;
class QWidget;
namespace db {
class Query;
}

// Forms: a tree filled from coded rows, modal showing, amounts in Chinese capitals.
// FillCodeTree and ShowFormModal need the widget library (cs_library_ui).
class TclassFormBase {
 public:
  // Clears the tree and adds one node per row of the query, in query order. A row's level is
  // the GBK byte length of its code: the top length makes a root node, a longer code a child of
  // the previous node, the same length a sibling, a shorter one a sibling of the previous
  // node's parent. Leaves the query's cursor at its end.
  void FillCodeTree(QTreeWidget* tree, db::Query& query, const QString& codeField,
                    const QString& captionField, int topLength);
  // The same from (code, caption) rows.
  void FillCodeTree(QTreeWidget* tree, const QList<std::pair<QString, QString>>& rows,
                    int topLength);

  // Creates a form with no owner. A dialog gets the caption (an empty caption keeps its own),
  // is shown modally through the dialog seam and freed when the modal loop ends, also by an
  // error. Any other window is shown as it is and frees itself when the user closes it.
  void ShowFormModal(const std::function<QWidget*()>& create, const QString& caption);
  template <class Form>
  void ShowFormModal(const QString& caption) {
    ShowFormModal([]() -> QWidget* { return new Form; }, caption);
  }

  // An amount text ("1234.5", "-35.8", "0") in Chinese capital numerals as documents print it:
  // "1010" -> "壹仟零壹拾元整", "12.05" -> "壹拾贰元伍分". Throws std::invalid_argument when an
  // integer digit or one of the first two fraction digits is not a digit.
  QString MoneyToChinese(const QString& amount);
};
