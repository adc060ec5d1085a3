#pragma once

#include "AlertContent.h"

// The desktop's alert: a modal QMessageBox showing its texts as plain text.
class MessageBoxAlert {
public:
    static std::optional<int> run(const AlertContent& content);
};
