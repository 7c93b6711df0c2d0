// The lines of HP_LISTE.PRN for one record: a short line when the comment is
// empty, else a separator, the long line and one to four comment lines.
#pragma once
#include <cstdint>
#include <string>

#include "catalogue/record.h"

// A record's fields as the listing prints them: text fields without their
// trailing characters 0, the comment with every character 0 made a blank.
struct ListingFields {
  std::string Name, Catalogue, Author, Rating, Id, State, Comment;
  int32_t Size = 0;
  uint32_t Date = 0;
};
ListingFields ListingFieldsOf(const BibleRecord& record);

// Every line of the record at listing number k, each ended by CR LF.
std::string ListingText(const ListingFields& fields, uint32_t k);
