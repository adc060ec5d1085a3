#pragma once

#include "Models/EmojiCategory.h"

class CategoryTabBar;

// Told when the user clicks a category tab; the picker scrolls its grid to that category.
class CategoryTabBarDelegate {
public:
    virtual void categoryTabBarDidSelectCategory(CategoryTabBar* tabBar,
                                                 const EmojiCategory& category) = 0;

protected:
    ~CategoryTabBarDelegate() = default;
};
