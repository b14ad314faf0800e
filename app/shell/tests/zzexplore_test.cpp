#include <QApplication>
#include <QTimer>
#include <sstream>
#include <cstdio>
#include "cwin/menuhandler.h"
#include "cwin/doc.h"
#include "msgwindow/txtout.h"
#include "runtest.h"
#include "logcapture.h"
#include "core/cattr.h"
#include "core/cvop.h"
#include "baslen/qapp.h"
namespace {
using shelltest::RunTest;
int free_ids() {
    std::vector<int> ids;
    for (int id; (id = cMenuHandlerBase::getCommandId()) >= 0;) ids.push_back(id);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) cMenuHandlerBase::putCommandId(*it);
    return static_cast<int>(ids.size());
}
TEST_F(RunTest, ZZExplore) {
    for (int n = 0; n < 6; ++n) {
        fprintf(stderr, "%s\n", (std::ostringstream() << "RUN " << n << " free=" << free_ids() << " children=" << qApp->findChildren<QObject*>().size()
                  << " top=" << QApplication::topLevelWidgets().size()
                  << " timers=" << qApp->findChildren<QTimer*>().size()
                  << " msgdocs=" << msg_template()->documents().size()).str().c_str());
        testsupport::LogCapture log;
        ASSERT_TRUE(start({project}));
        Qapp::options_ini["warn_outdir"] = cRef<cObj>(new cObjD<bool>(false));
        ASSERT_TRUE(choose("Analysis|Start Analysis"));
        ASSERT_TRUE(wait_for(idle));
        for (auto& b : box_texts()) fprintf(stderr, "BOX %s\n", b.c_str());
        ASSERT_TRUE(choose("Output|HTML")) << log.got;
        ASSERT_TRUE(wait_for(idle));
        join_workers();
        std::cout << "LAST " << last_shown_line() << std::endl;
        theQapp().shutdown();
        QCoreApplication::processEvents();
    }
    for (QObject* o : qApp->findChildren<QObject*>()) fprintf(stderr, "child %s\n", o->metaObject()->className());
    for (QWidget* w : QApplication::topLevelWidgets()) std::cout << "top " << w->metaObject()->className() << std::endl;
}
}
