// What a screen reader is told of one change that the program makes in many writes. Writing an
// edit field runs its handler, which writes the other fields, the slot's label and button,
// some of them more than once and through values that last only until the handler returns:
// told each write, a reader drowns (and drops what it was waiting to say) and hears values that
// never were. While a batch is open, accessibility events are held back; when the outermost
// batch ends, each object that changed is told once what it is now.
#pragma once

class CAccessibleBatch {
public:
    CAccessibleBatch();
    ~CAccessibleBatch();
    CAccessibleBatch(const CAccessibleBatch&) = delete;
    CAccessibleBatch& operator=(const CAccessibleBatch&) = delete;
};
