// Needs no header or library to build, and its empty main exits with 0.
int main() {}
