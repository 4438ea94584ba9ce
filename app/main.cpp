// The program's entry point: the one application object, run by the window layer.
#include "TavolixApp.h"

namespace {

CTavolixApp theApp;

}  // namespace

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv);
}
