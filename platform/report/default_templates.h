#pragma once
// The templates shipped with the program, one for every document the windows print.
#include <QByteArray>
#include <QStringList>

namespace report {

// File names of the shipped templates ("bill.frf", "receipt.frf", ...).
QStringList defaultTemplateNames();
// A program that prints some documents its own way ships its own text of those templates in a
// folder of this name; the others it shares.
inline const QString kHomeTemplates = QStringLiteral("home");

// The shipped text of one template, the variant's own where it has one; empty when there is
// none of that name.
QByteArray defaultTemplate(const QString& name, const QString& variant = {});
// Copies every shipped template (of the variant) that the installation's report/ folder lacks;
// templates the installation has (perhaps changed in the designer) are left alone. False and a
// message naming the file when one cannot be written.
bool installDefaultTemplates(QString* error = nullptr, const QString& variant = {});

}  // namespace report
