#include "UnavailableWindowBackground.h"

void UnavailableWindowBackground::set(quint64, std::optional<QColor>) {}
