#pragma once

// Many stores made as one: they go into one transaction of the open
// database, and the cached lists they reach refresh once, after it is
// committed, rather than after every store. A batch begun inside another
// joins it. Left without Commit, the batch is rolled back: nothing stored
// in it is kept.

class TBroker;

class TkvStoreBatch
{
public:
    // Begins the transaction; raises EPersistenceError when there is no
    // open database or it cannot begin one.
    TkvStoreBatch();
    ~TkvStoreBatch();
    TkvStoreBatch(const TkvStoreBatch&) = delete;
    TkvStoreBatch& operator=(const TkvStoreBatch&) = delete;

    // Writes the batch and refreshes the lists; raises EPersistenceError
    // when the database refuses it (a store in it failed after writing,
    // say), and then nothing of it is kept.
    void Commit();

private:
    TBroker* fBroker = nullptr;
    bool fOpen = false;
};
