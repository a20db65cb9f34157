#pragma once
// What a shown popup menu hands back to the window's menu callback besides the
// chosen id: the component the click was made relative to (its hover state is
// reset when the menu closes), the parameter the menu is about and the display
// element it is about. Message thread; the component is not owned and may be
// null.

#include <KelComponent.h>
#include <MRVChecked.h>

struct PopupInfo
{
    KelComponent* component = nullptr;
    MRVChecked<int> parameter;
    MRVChecked<int> displayElement;
};
