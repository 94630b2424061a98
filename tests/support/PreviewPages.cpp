/*
 * Waits up to 30 seconds for the preview to report that it has executed, then finishes the
 * generation before reading the document, so no pages are left out.
 */
#include "support/PreviewPages.h"

#include "platform/printing/ReportViewer.h"
#include "templates/TF_Preview.h"

#include <QTest>

namespace finctb::test {

bool waitForPages(templates::TF_Preview& preview)
{
    return QTest::qWaitFor([&preview] { return preview.executed(); }, 30000);
}

report::Document previewedPages(templates::TF_Preview& preview)
{
    if (!waitForPages(preview))
        return {};
    preview.ppViewer1->finishGeneration();
    return preview.ppViewer1->document();
}

} // namespace finctb::test
