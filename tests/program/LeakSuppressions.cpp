// Qt Quick keeps the textures of the art pictures the panel's views showed
// until after the leak checker looks, whether the panel gave its views back
// or not (the same few, however many times they were made); their stacks end
// inside Qt's libraries, built without frame pointers, so nothing tells them
// from a leak of our own. The checker is told to look past what Qt's Gui and
// Quick libraries allocate themselves.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Quick.so\nleak:libQt6Gui.so\nleak:QtSharedPointer::ExternalRefCountData::getAndRef\n";
}
