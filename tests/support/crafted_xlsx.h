#pragma once
// Workbooks written by hand, part by part, so that a test can hold what no spreadsheet program
// writes: cells far away or outside any sheet, error values, formulas saved without their
// results, numbers Excel cannot hold, huge texts, parts that unpack to far more than they take.
#include <QByteArray>
#include <QList>
#include <QString>

namespace testsupport {

// One cell: its type attribute and what the <c> element holds; an empty cell has neither.
struct XCell {
  QByteArray type;
  QByteArray inner;
  bool isEmpty() const { return type.isEmpty() && inner.isEmpty(); }
};
XCell xtext(const QString& text);         // an inline string
XCell xnumber(double value);              // a number
XCell xrawNumber(const QByteArray& text);  // a number cell holding this text ("1e999")
XCell xerror(const QByteArray& value);    // an error value ("#REF!")
XCell xformula(const QString& formula);   // a formula without its result
using XRow = QList<XCell>;

class CraftedXlsx {
 public:
  // A sheet of rows from row 1, cells from column A; references written on every row and cell.
  // `moreRows` (XML of further <row> elements) follows them.
  void addSheet(const QString& name, const QList<XRow>& rows, const QByteArray& moreRows = {});
  // A sheet whose <sheetData> is the given XML as it stands.
  void addRawSheet(const QString& name, const QByteArray& sheetData);
  // A sheet whose XML is `head`, then `fill` repeated up to `bytes` bytes, then the closing
  // tags: generated while it is packed, so that gigabytes take no memory.
  void addGeneratedSheet(const QString& name, const QByteArray& head, char fill, qint64 bytes);
  // Writes the file; false when it could not.
  bool write(const QString& path) const;

 private:
  struct Part {
    QString name;
    QByteArray xml;          // the whole sheet, unless generated
    QByteArray head;
    char fill = ' ';
    qint64 bytes = 0;
  };
  QList<Part> sheets_;
};

// The highest memory this process has used so far, in MB.
qint64 PeakMemoryMb();

}  // namespace testsupport
