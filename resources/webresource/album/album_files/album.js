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

  function local(url) {
    // The feed names the device's address; the page keeps to the address it was opened at.
    var at = url.indexOf("/album/");
    return at >= 0 ? url.substring(at) : url;
  }

  // The tile's cover: the first photo of the album's own feed (its small rendition), or the
  // feed's "no photo" picture for an empty album.
  function addCover(a, aid) {
    var request = new XMLHttpRequest();
    request.open("GET", "ye_mian/photo_files/rss.xml?aid=" + aid);
    request.onload = function () {
      if (request.status !== 200 || !request.responseXML) {
        return;
      }
      var first = request.responseXML.getElementsByTagName("item")[0];
      if (!first) {
        return;
      }
      var enclosure = first.getElementsByTagName("enclosure")[0];
      var picture = textOf(first, "iphoto:thumbnail") ||
          (enclosure ? enclosure.getAttribute("url") : "");
      if (!picture) {
        return;
      }
      var img = document.createElement("img");
      img.className = "cover";
      img.alt = "";
      img.src = local(picture);
      a.insertBefore(img, a.firstChild);
    };
    request.send();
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
      var name = document.createElement("span");
      name.className = "name";
      name.textContent = title;
      a.appendChild(name);
      if (aid) {
        addCover(a, aid[1]);
      }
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
