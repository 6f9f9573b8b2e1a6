#pragma once

#include <functional>

#include <QString>

class QPushButton;
class QWidget;

// The home pages' 办公管理 tab: the office commands of both programs as buttons in rows of four.
// actionButton makes the button of one command (its caption and action name), bound and enabled
// as the home page binds its other commands.
QWidget* BuildOfficeTab(const std::function<QPushButton*(const QString& caption, const QString& action)>& actionButton);
