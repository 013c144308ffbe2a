// The album list: read from the album feed, written as text nodes only.
(function () {
  "use strict";
  var texts = {
    noPhoto: "@no_photo",
    albums: "@albums_format"
  };

  function format(pattern, count) {
    return pattern.replace("%d", String(count));
  }

  function textOf(item, name) {
    var node = item.getElementsByTagName(name)[0];
    return node ? node.textContent : "";
  }

  function show(feed) {
    var list = document.getElementById("albums");
    var items = feed.getElementsByTagName("item");
    var shown = 0;
    for (var i = 0; i < items.length; i++) {
      var title = textOf(items[i], "title");
      var link = textOf(items[i], "link");
      var aid = /[?&]aid=(\d+)/.exec(link);
      var li = document.createElement("li");
      var a = document.createElement("a");
      if (aid) {
        a.href = "ye_mian/photo.html?aid=" + aid[1];
        a.className = "album";
        shown++;
      } else {
        a.href = "ye_mian/photo_files/nophoto.jpg";
        title = texts.noPhoto;
      }
      a.textContent = title;
      li.appendChild(a);
      list.appendChild(li);
    }
    document.getElementById("count").textContent = "(" + format(texts.albums, shown) + ")";
  }

  var request = new XMLHttpRequest();
  request.open("GET", "album_files/rss.xml");
  request.onload = function () {
    if (request.status === 200 && request.responseXML) {
      show(request.responseXML);
    }
  };
  request.send();
})();
