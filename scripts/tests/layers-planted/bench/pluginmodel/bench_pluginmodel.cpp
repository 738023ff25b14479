// Does nothing: main has no return statement, which in C++ still exits with 0.
int main() {}
