#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// The optional values that data-driven tests pass through their columns, declared once
// for every test file of a program, so that files sharing a unity batch never declare
// them twice.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<int>)
