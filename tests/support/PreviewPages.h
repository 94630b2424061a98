#pragma once

#include "platform/report/Page.h"

namespace finctb::templates {
class TF_Preview;
}

namespace finctb::test {

// The preview on screen once it has generated its pages, as a user sees it: it generates
// when its page box takes the focus, after the window is active. False when it never did.
bool waitForPages(templates::TF_Preview& preview);

// Every page of the preview on screen, the rest of the generation run first; empty when it
// never generated.
report::Document previewedPages(templates::TF_Preview& preview);

} // namespace finctb::test
