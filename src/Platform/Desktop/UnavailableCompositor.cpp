#include "UnavailableCompositor.h"

bool UnavailableCompositor::isActive() const {
    return false;
}
