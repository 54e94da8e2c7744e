#include "KestranaApp.h"

int main(int argc, char** argv) {
    kestrana::KestranaApp app(argc, argv);
    return app.run();
}
