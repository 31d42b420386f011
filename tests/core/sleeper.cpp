// Waits until it is ended (at most ten minutes), standing in for another copy of a program.
#include <windows.h>

int main() {
    Sleep(600000);
    return 0;
}
