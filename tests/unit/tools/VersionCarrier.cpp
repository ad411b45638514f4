// A program that does nothing: the version block test reads the block its build puts into it.
int main() {
    return 0;
}
