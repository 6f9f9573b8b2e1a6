#pragma once
// The templates shipped with the program, one for every document the windows print.
#include <QByteArray>
#include <QStringList>

namespace report {

// File names of the shipped templates ("bill.frf", "receipt.frf", ...).
QStringList defaultTemplateNames();
// The shipped text of one template; empty when there is none of that name.
QByteArray defaultTemplate(const QString& name);
// Copies every shipped template that the installation's report/ folder lacks; templates the
// installation has (perhaps changed in the designer) are left alone. False and a message
// naming the file when one cannot be written.
bool installDefaultTemplates(QString* error = nullptr);

}  // namespace report
