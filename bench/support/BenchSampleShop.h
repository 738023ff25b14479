#pragma once

// The sample shop the benchmarks measure, written row by row with bound
// statements in one transaction each (far faster than storing objects):
// customers, salespeople, and estimates and jobs. Ids are a letter and 31
// digits, so that a benchmark can name any record it needs.

#include <QChar>
#include <QString>

class TBroker;

// The id of the record aNumber of a kind: aPrefix, then the number in 31
// digits.
QString SampleId(QChar aPrefix, int aNumber);
// The unique name of the customer aNumber: "Customer 00042".
QString SampleCustomerName(int aNumber);

// aCount active customers ("C" ids) with a contact, a phone number, a
// billing address and an accounting link, last changed an hour ago.
void AddSampleCustomers(TBroker* aBroker, int aCount);

// aCount estimates and jobs ("D" ids, numbers from 1000): every third one a
// job due within two years, one every half hour from 1 January 2020, for
// the first aCustomers sample customers in turn and, when aSalespeople is
// not 0, for the first aSalespeople sample salespeople ("S" ids, added
// here) in turn; every fourth archived, every seventh completed, totals of
// whole dollars up to $4,999.
void AddSampleDocuments(TBroker* aBroker, int aCount, int aCustomers, int aSalespeople = 0);
